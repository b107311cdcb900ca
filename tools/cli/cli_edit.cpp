#include "cli_edit.h"

#include "cli_commands.h"
#include "data/count_editing.h"
#include "data/edit_history.h"
#include "data/measurement_file.h"
#include "data/measurement_grid.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

struct EditOp {
  enum class Kind { Insert, Delete, Undo, Redo };
  Kind kind = Kind::Insert;
  int first = 0;  // the selection's top row
  int last = 0;   // and its bottom row (the top again for an insert)
  QString text;   // as given on the command line
};

struct EditArgs {
  QString file;
  QString out;
  QVector<EditOp> ops;
};

std::optional<int> rowNumber(const QString& text)
{
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<EditOp> parseOp(const QString& text)
{
  static const QRegularExpression insert(QStringLiteral("^insert:(\\d{1,9})$"));
  static const QRegularExpression remove(QStringLiteral("^delete:(\\d{1,9})-(\\d{1,9})$"));
  if (text == QStringLiteral("undo"))
    return EditOp{EditOp::Kind::Undo, 0, 0, text};
  if (text == QStringLiteral("redo"))
    return EditOp{EditOp::Kind::Redo, 0, 0, text};
  if (const auto m = insert.match(text); m.hasMatch()) {
    const int row = *rowNumber(m.captured(1));
    return EditOp{EditOp::Kind::Insert, row, row, text};
  }
  if (const auto m = remove.match(text); m.hasMatch()) {
    const int first = *rowNumber(m.captured(1));
    const int last = *rowNumber(m.captured(2));
    if (first <= last)
      return EditOp{EditOp::Kind::Delete, first, last, text};
  }
  return std::nullopt;
}

std::optional<EditArgs> parseEditArgs(const QStringList& args, QString* error)
{
  EditArgs e;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--out")) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("--out needs a file name");
        return std::nullopt;
      }
      e.out = args[++i];
    } else if (a.startsWith(QStringLiteral("--"))) {
      *error = QStringLiteral("unknown option ") + a;
      return std::nullopt;
    } else if (e.file.isEmpty()) {
      e.file = a;
    } else if (const auto op = parseOp(a)) {
      e.ops << *op;
    } else {
      *error = QStringLiteral("\"") + a +
               QStringLiteral(
                   "\" is not an edit: insert:ROW, delete:FIRST-LAST, undo or redo "
                   "(grid rows, the first count in row 2, FIRST not above LAST)");
      return std::nullopt;
    }
  }
  if (e.file.isEmpty() || e.ops.isEmpty() || e.out.isEmpty()) {
    *error = e.file.isEmpty()  ? QStringLiteral("missing the measurement file")
             : e.ops.isEmpty() ? QStringLiteral("missing the edits")
                               : QStringLiteral("missing --out OUT.csv");
    return std::nullopt;
  }
  return e;
}

QString oneLine(QString text)
{
  return text.replace(u'\n', u' ').simplified();
}

// One line, as the other commands report a file they cannot use.
QString fileErrorLine(const MeasurementFileError& e, const QString& path)
{
  switch (e.kind) {
    case MeasurementFileError::Kind::BadLine:
      return path + QStringLiteral(": line ") + QString::number(e.line) +
             QStringLiteral(" is not a measurement line: \"") + oneLine(e.lineText) + u'"';
    case MeasurementFileError::Kind::Read:
      return path + QStringLiteral(": cannot be read: ") + oneLine(e.reason);
    default:
      return path + QStringLiteral(": cannot be written: ") + oneLine(e.reason) +
             QStringLiteral(" (an existing file there is kept as it was)");
  }
}

// Why an edit left the grid as it was, in the rows as numbered at that step:
// the window beeps there, a script gets told which operation it was.
QString nothingChanged(const EditOp& op, const MeasurementGrid& grid)
{
  if (op.kind == EditOp::Kind::Undo)
    return QStringLiteral("undo changed nothing: there is no edit to undo");
  if (op.kind == EditOp::Kind::Redo)
    return QStringLiteral("redo changed nothing: there is no undone edit to redo");
  const int lastRow = grid.RowCount() - 1;
  const QString rows = lastRow >= 2 ? QStringLiteral("the rows run from 2 to %1").arg(lastRow)
                                    : QStringLiteral("the file holds no rows");
  if (op.kind == EditOp::Kind::Insert)
    return QStringLiteral(
               "%1 changed nothing: there is no row %2 (%3; a separator may go in "
               "after the last, at row %4)")
        .arg(op.text)
        .arg(op.first)
        .arg(rows)
        .arg(lastRow + 1);
  return QStringLiteral("%1 changed nothing: rows %2 to %3 hold no counts (%4)")
      .arg(op.text)
      .arg(op.first)
      .arg(op.last)
      .arg(rows);
}

// The window's own history: an undo takes back the last edit that changed
// something, a redo puts back the last undone one.
CountEdit runOp(EditHistory& history, const EditOp& op)
{
  switch (op.kind) {
    case EditOp::Kind::Insert:
      return history.insertSeparator(op.first);
    case EditOp::Kind::Delete:
      return history.deleteCounts(op.first, op.last);
    case EditOp::Kind::Undo:
      return history.undo();
    case EditOp::Kind::Redo:
      return history.redo();
  }
  return {};
}

}  // namespace

bool isCliEditCommand(const QStringList& args)
{
  return !args.isEmpty() && args.first() == QStringLiteral("edit");
}

int runCliEdit(const QStringList& args, QTextStream& out, QTextStream& err)
{
  QString error;
  const auto e = parseEditArgs(args, &error);
  if (!e) {
    err << "rz37m-tool: " << error << "\n\n" << cliEditUsage();
    return CliUsageError;
  }
  MeasurementFileError readError;
  auto rows = readMeasurementFile(e->file, &readError);
  if (!rows) {
    err << fileErrorLine(readError, e->file) << Qt::endl;
    return CliDataError;
  }
  MeasurementGrid grid;
  grid.replaceRows(std::move(*rows));
  int records = grid.countRecords();
  EditHistory history(grid);
  for (const EditOp& op : e->ops) {
    const CountEdit edit = runOp(history, op);
    records += edit.recordsDelta;
    if (!edit.changed)
      err << nothingChanged(op, grid) << Qt::endl;
  }
  out << "records=" << records << '\n';
  for (int r = 2; r < grid.RowCount(); ++r)
    out << grid.cell(r, 0) << ';' << grid.cell(r, 1) << '\n';
  out.flush();

  const QByteArray lines = measurementLines(grid, 2, grid.RowCount() - 1);
  const auto mode =
      QFileInfo::exists(e->out) ? MeasurementWriteMode::Rewrite : MeasurementWriteMode::Create;
  MeasurementFileError writeError;
  if (!writeMeasurementFile(e->out, lines, mode, &writeError)) {
    err << fileErrorLine(writeError, e->out) << Qt::endl;
    return CliDataError;
  }
  return CliOk;
}

QString cliEditUsage()
{
  return QStringLiteral(
      "  rz37m-tool edit FILE.csv OP... --out OUT.csv\n"
      "      applies each OP in order as the grid's \"Insert separator\" (insert:ROW) and\n"
      "      \"Delete count(s)\" (delete:FIRST-LAST) do, grid rows as numbered at that step\n"
      "      (row 2 holds the first count), and as Edit > Undo (undo) and Redo (redo) do;\n"
      "      prints records=N and each grid row from row 2 as COL0;COL1, and writes the\n"
      "      whole grid to OUT.csv (replaced if it exists); an OP that changes nothing\n"
      "      (an undo with no edit before it) is named on the error output\n");
}
