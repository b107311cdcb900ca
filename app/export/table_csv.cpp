#include "export/table_csv.h"

#include "analysis/linear_fill.h"
#include "common/atomic_file.h"
#include "data/measurement_grid.h"

#include <cmath>

namespace {

// Quoted only where the text would otherwise split or end a field, as
// spreadsheets and Python's csv module expect.
QString field(const QString& text)
{
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A figure with a decimal point whatever the locale; no "-0.00" for a value
// that rounds to zero from below.
QString figure(double v, int decimals)
{
  if (std::isnan(v))
    return {};
  QString s = QString::number(v, 'f', decimals);
  if (s == u'-' + QString::number(0.0, 'f', decimals))
    s.remove(0, 1);
  return s;
}

// "12) 10:15:03" -> "12"; the text before the bracket is the number shown.
QString countNumber(const QString& cell)
{
  const qsizetype bracket = cell.indexOf(u')');
  return (bracket < 0 ? cell : cell.left(bracket)).trimmed();
}

LinearFill lineOf(const MeasurementGrid& grid, const TableCsvOptions& o, bool stress)
{
  LinearFillOptions fill;
  fill.removeTrend = o.removeTrend;
  fill.stressMode = stress;
  fill.stress = o.law;
  return ComputeLinearFill(grid, fill, 0.0);
}

double valueAt(const LinearFill& fill, int row)
{
  return LineValueOfRow(fill.line, row);
}

}  // namespace

QByteArray TableCsvText(const MeasurementGrid& grid, const TableCsvOptions& o)
{
  const LinearFill br = lineOf(grid, o, false);
  LinearFill stress;
  if (o.stress)
    stress = lineOf(grid, o, true);

  QString text = QStringLiteral("count,record,time,Br_mT");
  if (o.stress)
    text += u',' + field(QStringLiteral("S_MPa (%1)").arg(o.stressItemName));
  text += u'\n';

  const int last = o.lastRow < 0 ? grid.RowCount() - 1 : std::min(o.lastRow, grid.RowCount() - 1);
  int record = 1;
  for (int row = 2; row <= last; ++row) {
    const bool separator = !grid.hasBr(row);
    if (separator)
      ++record;  // a record begins after each separator, as the navigator counts
    if (separator || row < o.firstRow)
      continue;
    const QString countCell = grid.cell(row, 0);
    text += field(countNumber(countCell)) + u',' + QString::number(record) + u',' +
            field(MeasurementGrid::timeOf(countCell)) + u',' + figure(valueAt(br, row), 2);
    if (o.stress)
      text += u',' + figure(valueAt(stress, row), 1);
    text += u'\n';
  }
  return text.toUtf8();
}

bool WriteTableCsv(const QString& path, const MeasurementGrid& grid, const TableCsvOptions& options,
                   QString* reason)
{
  return writeFileAtomically(path, TableCsvText(grid, options), reason);
}

QString replaceTableQuestionText(const QString& fileName)
{
  return QStringLiteral("The file %1 already exists.\n\nReplace it with the table?").arg(fileName);
}
