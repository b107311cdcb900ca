#pragma once
// A manual's Markdown source laid out on A4 pages and written as PDF.

#include <QString>

class QTextDocument;

// Reads the source (UTF-8 Markdown) into a document with the manuals' look:
// body face, framed tables, spacing between blocks. Every picture the source
// names (![caption](name.png)) is read from picturesFolder and set to the
// width of the text; a picture that is missing fails the manual.
bool loadManual(const QString& sourcePath, QTextDocument* doc, QString* error,
                const QString& picturesFolder = {});

// The whole conversion. The old PDF is replaced only by a complete new one.
bool writeManualPdf(const QString& sourcePath, const QString& pdfPath, QString* error,
                    const QString& picturesFolder = {});
