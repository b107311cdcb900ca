#pragma once
// The measurements as a table for spreadsheets: UTF-8, comma-separated, a
// decimal point, LF line ends and a header line, so that a spreadsheet or a
// script reads it without being told the instrument's own format. One line per
// count (separators write none): its number as the grid shows it, its record
// as the navigator counts it, its time, and the value the linear chart plots
// (trend removed when it is), in mT and, in stress mode, in MPa as well.

#include "analysis/stress_law.h"

#include <QByteArray>
#include <QString>

class MeasurementGrid;

struct TableCsvOptions {
  bool removeTrend = false;
  bool stress = false;     // adds the MPa column
  StressLaw law;           // the applied item's law, with stress
  QString stressItemName;  // its name, for the MPa column's header
  int firstRow = 2;        // the grid rows written; a last row below 0 is the grid's last
  int lastRow = -1;
};

QByteArray TableCsvText(const MeasurementGrid& grid, const TableCsvOptions& options);

// The table written whole or not at all; false + *reason (the system's words).
bool WriteTableCsv(const QString& path, const MeasurementGrid& grid, const TableCsvOptions& options,
                   QString* reason);

// The save dialog's choice for this table, beside the instrument's format.
inline const QString TableCsvFilterName = QStringLiteral("Table with header (spreadsheets)");

// The question before a table replaces an existing file (a name without folder).
QString replaceTableQuestionText(const QString& fileName);
