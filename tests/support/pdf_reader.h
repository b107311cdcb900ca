#pragma once
// The exported PDFs read as a user's viewer reads them, with poppler-utils
// (installed by scripts/deps): page text, a page as a picture, the images.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector>

inline QByteArray runPoppler(const QString& tool, const QStringList& args)
{
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty())
    return QByteArray("(") + tool.toLatin1() + " missing: install poppler-utils, scripts/deps)";
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

inline QString pdfText(const QString& path, int page)
{
  const QString n = QString::number(page);
  return QString::fromUtf8(
      runPoppler(QStringLiteral("pdftotext"), {"-layout", "-f", n, "-l", n, path, "-"}));
}

// The page as a small grey picture (PGM), for comparing what two files draw.
inline QByteArray pdfPicture(const QString& path, int page)
{
  const QString n = QString::number(page);
  return runPoppler(QStringLiteral("pdftoppm"), {"-r", "40", "-gray", "-f", n, "-l", n, path});
}

// An image of the file: its page, pixel width, how it is stored ("image" for a
// lossless Flate stream, "jpeg" for DCT) and its pixels per inch as placed.
struct PdfImage {
  int page = 0;
  int width = 0;
  int height = 0;
  QString encoding;
  double xPpi = 0;
  double yPpi = 0;
};

inline QVector<PdfImage> pdfImages(const QString& path)
{
  QVector<PdfImage> out;
  const QStringList lines =
      QString::fromLatin1(runPoppler(QStringLiteral("pdfimages"), {"-list", path})).split(u'\n');
  for (const QString& line : lines) {
    const QStringList c =
        line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    bool isRow = false;
    const int page = c.value(0).toInt(&isRow);
    if (!isRow || c.size() < 14)
      continue;
    out.append({page, c[3].toInt(), c[4].toInt(), c[8], c[12].toDouble(), c[13].toDouble()});
  }
  return out;
}
