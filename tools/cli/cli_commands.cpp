/*
 * Turns parsed command-line options into text output for the help, stats, linear, record, circular
 * and map commands. runCliCommand prints the usage texts for help before anything is read. For the
 * other commands, loadInputs first reads the measurement file into the grid and, when a stress row
 * is asked for, a stress law from the stress table. Only then does the chosen run function call
 * AnalyseForTool, asking for just the analysis parts it prints. Numbers are written through
 * shortest: the shortest text that reads back as the same double, with the program's decimal
 * separator. A read failure writes one message line to err and returns CliDataError.
 */
#include "cli_commands.h"
#include "cli_edit.h"
#include "cli_table.h"

#include "analysis/stress_table.h"
#include "common/formats.h"
#include "common/program_folder.h"
#include "data/measurement_file.h"
#include "data/measurement_grid.h"

#include <charconv>
#include <memory>

namespace {

using Inputs = ToolInputs;

// File and stress-table messages can span several lines. This keeps each error on one line of
// standard error: line breaks become spaces and runs of whitespace collapse to one.
QString oneLine(QString text)
{
  return text.replace(u'\n', u' ').simplified();
}

QString fileErrorLine(const MeasurementFileError& e, const QString& path)
{
  if (e.kind == MeasurementFileError::Kind::BadLine)
    return path + QStringLiteral(": line ") + QString::number(e.line) +
           QStringLiteral(" is not a measurement line: \"") + oneLine(e.lineText) + u'"';
  return path + QStringLiteral(": cannot be read: ") + oneLine(e.reason);
}

// A stress row of 0 means no stress, so values stay in mT and nothing is read. Otherwise the table
// comes from --db, or from the stress table file in the program folder when --db is empty. A read
// failure, or a row that cannot be applied, prints one line and returns false.
bool loadStress(const CliOptions& o, Inputs& in, QTextStream& err)
{
  if (o.stressRow == 0)
    return true;
  const QString db = o.stressDb.isEmpty() ? ProgramFolder::file(StressTableFileName) : o.stressDb;
  QString reason;
  const auto items = ReadStressItems(db, &reason);
  if (!items) {
    err << db << ": the stress table cannot be read: " << oneLine(reason) << Qt::endl;
    return false;
  }
  // The items are put into a StressTable first because ApplyStressItem takes the table, and cell()
  // is read from it below.
  StressTable table;
  table.replaceItems(*items);
  if (!ApplyStressItem(table, o.stressRow, &in.stress, &reason)) {
    // The first paragraph says why; the rest speaks of the item the window keeps.
    err << db << ": " << oneLine(reason.section(u'\n', 0, 0)) << Qt::endl;
    return false;
  }
  in.stressMode = true;
  // Column 0 of the chosen row is kept as the item's name for output that names it.
  in.stressItemName = table.cell(o.stressRow, 0);
  return true;
}

// Stress is loaded only after the grid holds its rows. A failure in either step has already
// printed its message when false comes back.
bool loadInputs(const CliOptions& o, Inputs& in, QTextStream& err)
{
  MeasurementFileError error;
  auto rows = readMeasurementFile(o.file, &error);
  if (!rows) {
    err << fileErrorLine(error, o.file) << Qt::endl;
    return false;
  }
  // The rows are moved in, replacing whatever the grid held.
  in.grid->replaceRows(std::move(*rows));
  return loadStress(o, in, err);
}

// The shortest text that reads back as the same double, with the decimal comma
// and the exponent written as the program writes it (1E-7, 1E20).
QString shortest(double v)
{
  char buf[64];
  // With no precision given, to_chars picks the shortest form that round-trips. For example 6,00 −
  // 5,43 prints as 0.5700000000000003, not 0.57.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  QString s = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
  const qsizetype e = s.indexOf(u'e');
  // to_chars writes exponents such as e-07 or e+20. Reading the exponent back as an int drops the
  // plus sign and the leading zeros, giving 1E-7 and 1E20.
  if (e >= 0) {
    const int exponent = s.mid(e + 1).toInt();
    s = s.left(e) + u'E' + QString::number(exponent);
  }
  // Only the decimal point is swapped; the digits and the exponent stay as they are.
  return s.replace(u'.', numfmt::DecimalSeparator);
}

QString axisNumber(double v)
{
  return shortest(v);
}

// The map grid sizes are copied only for the map command. Every other command keeps ToolChoices'
// own values for them.
ToolChoices choicesOf(const CliOptions& o, const Inputs& in)
{
  ToolChoices c;
  c.removeTrend = o.removeTrend;
  c.stress = in.stressMode;
  c.law = in.stress;
  c.transpose = o.transpose;
  c.byRecord = o.byRecord;
  if (o.command == CliOptions::Command::Map) {
    c.mapLines = o.mapLines;
    c.mapColumns = o.mapColumns;
  }
  return c;
}

int runStats(const CliOptions& o, const Inputs& in, QTextStream& out)
{
  const MeasurementAnalysis a = AnalyseForTool(*in.grid, choicesOf(o, in), StatisticsPart);
  // The record count comes first, then the statistics label split into lines by
  // StatisticsLabelLines.
  out << "records=" << a.statistics.records << '\n';
  for (const QString& line : StatisticsLabelLines(a.statisticsLabel))
    out << line << '\n';
  return CliOk;
}

int runLinear(const CliOptions& o, const Inputs& in, QTextStream& out)
{
  const MeasurementAnalysis a = AnalyseForTool(*in.grid, choicesOf(o, in), LinearPart);
  const SeriesPoints& line = a.linear.line;
  // One x;y line per point. A null point keeps its x and leaves y empty, so the number of lines
  // equals the point count.
  for (int i = 0; i < line.count(); ++i) {
    out << axisNumber(line.x[i]) << ';';
    if (!line.null[i])
      out << shortest(line.y[i]);
    out << '\n';
  }
  return CliOk;
}

int runRecord(const CliOptions& o, const Inputs& in, QTextStream& out, QTextStream& err)
{
  const MeasurementGrid& grid = *in.grid;
  const int records = grid.countRecords();
  // Only a record beyond the count is refused here. For example, record 3 of a 2-record file
  // prints "there is no record 3, the file holds 2 records" and returns CliDataError.
  if (o.record > records) {
    err << o.file << ": there is no record " << o.record << ", the file holds " << records
        << (records == 1 ? " record" : " records") << Qt::endl;
    return CliDataError;
  }
  // The line values matter only for the circular chart, which is not printed.
  const MeasurementAnalysis a = AnalyseForTool(grid, choicesOf(o, in), RecordPart, o.record);
  const RecordDisplay& d = *a.record;
  // The panel text comes first, then the left and bottom axis ranges as min..max.
  out << d.panel23 << '\n';
  out << "left=" << axisNumber(d.leftAxis.min) << ".." << axisNumber(d.leftAxis.max) << '\n';
  out << "bottom=" << axisNumber(d.bottomAxis.min) << ".." << axisNumber(d.bottomAxis.max) << '\n';
  return CliOk;
}

int runCircular(const CliOptions& o, const Inputs& in, QTextStream& out)
{
  // The circular part is requested together with the linear part.
  const MeasurementAnalysis a =
      AnalyseForTool(*in.grid, choicesOf(o, in), LinearPart | CircularPart);
  const CircularChart& c = a.circular;
  out << "mean=" << shortest(c.meanRadius) << '\n';
  // One angle;radius;label line per polar point, after the mean radius.
  for (const PolarPoint& p : c.values)
    out << shortest(p.angle) << ';' << shortest(p.radius) << ';' << p.label << '\n';
  return CliOk;
}

int runMap(const CliOptions& o, const Inputs& in, QTextStream& out, QTextStream& err)
{
  const MeasurementAnalysis a = AnalyseForTool(*in.grid, choicesOf(o, in), MapPart);
  const MapSeries& map = a.map;
  QStringList bounds;
  QStringList labels;
  // Bounds and labels are gathered in the same level order, so the n-th bound and the n-th label
  // belong together.
  for (const ContourLevel& level : map.levels) {
    bounds << shortest(level.upper);
    labels << level.label;
  }
  out << "levels=" << bounds.join(u';') << '\n';
  out << "labels=" << labels.join(u';') << '\n';
  out << "axis=" << shortest(map.surfaceAxis.min) << ".." << shortest(map.surfaceAxis.max) << '\n';
  QString line;
  // One output line per closed map line, with columns separated by ';'. A cell with no value
  // leaves an empty field, so every line holds closedColumns − 1 separators.
  for (int z = 0; z < map.closedLines(); ++z) {
    line.clear();
    for (int x = 0; x < map.closedColumns(); ++x) {
      if (x > 0)
        line += u';';
      if (map.hasValue(x, z))
        line += shortest(map.at(x, z));
    }
    out << line << '\n';
  }
  // A note, not a failure: the map is the window's, which shows the same.
  if (const QString left = MapLeftOutText(map, o.transpose); !left.isEmpty())
    err << o.file << ": " << left << Qt::endl;
  return CliOk;
}

}  // namespace

// Offered to the other tool commands so that every number they print has this same format.
QString ToolNumber(double v)
{
  return shortest(v);
}

MeasurementOptions ToolMeasurementOptions(const ToolChoices& choices)
{
  MeasurementOptions o;
  o.removeTrend = choices.removeTrend;
  o.stress = choices.stress;
  o.law = choices.law;
  o.transpose = choices.transpose;
  o.linesByRecord = choices.byRecord;
  o.arrangeByRecord = true;  // so that a record asked for is shown
  // The contour view with a custom grid, sized by the map choices: x is columns, y is lines.
  o.view = ViewKind::ContourCustom;
  o.grid.x = choices.mapColumns;
  o.grid.y = choices.mapLines;
  return o;
}

// parts is a set of analysis parts combined with |, as runCircular does. record selects the record
// that RecordPart describes.
MeasurementAnalysis AnalyseForTool(const MeasurementGrid& grid, const ToolChoices& choices,
                                   unsigned parts, int record)
{
  AnalysisRequest request;
  request.parts = parts;
  request.record = record;
  return AnalyseMeasurements(grid, ToolMeasurementOptions(choices), request);
}

bool LoadToolInputs(const CliOptions& options, ToolInputs& inputs, QTextStream& err)
{
  return loadInputs(options, inputs, err);
}

int runCliCommand(const CliOptions& o, QTextStream& out, QTextStream& err)
{
  // Help prints all three usage texts and returns before any file is read, so it needs no
  // measurement file.
  if (o.command == CliOptions::Command::Help) {
    out << cliUsage() << cliEditUsage() << cliTableUsage();
    return CliOk;
  }
  Inputs in;
  // The failure message has already been written to err.
  if (!loadInputs(o, in, err))
    return CliDataError;
  switch (o.command) {
    case CliOptions::Command::Stats:
      return runStats(o, in, out);
    case CliOptions::Command::Linear:
      return runLinear(o, in, out);
    case CliOptions::Command::Record:
      return runRecord(o, in, out, err);
    case CliOptions::Command::Circular:
      return runCircular(o, in, out);
    case CliOptions::Command::Map:
      return runMap(o, in, out, err);
    // Help has already returned above; this case only keeps the switch complete over the enum.
    case CliOptions::Command::Help:
      break;
  }
  return CliOk;
}
