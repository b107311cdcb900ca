#include "data/measurement_file.h"

#include "common/atomic_file.h"
#include "common/formats.h"
#include "common/text_lines.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int DatedLineLength = 25;
constexpr int DatePrefixLength = 11;
constexpr int ShownLineLength = 80;
constexpr qint64 ProgressStepBytes = qint64{1} << 20;

bool isSeparatorLine(QByteArrayView line)
{
  return line.isEmpty() || line == QByteArrayView(SeparatorLine);
}

bool isDigit(QChar c)
{
  return c >= u'0' && c <= u'9';
}

// The Br cell of a count line: the pairs at positions 10-11 and 13-14 joined by
// a comma; the characters at 9 and 12 are not looked at, so a decimal point
// reads as well. Each pair is two digits, the first may be a minus and a digit
// (-1,50); anything else (a cut-off line, "99,e9", "+-,25") is no count, so
// what is read is always a number the file can hold again as it was read.
std::optional<QString> brCell(const QString& line, int offset)
{
  if (line.size() < offset + 14)
    return std::nullopt;
  const QChar a = line[offset + 9];
  const QChar b = line[offset + 10];
  const QChar c = line[offset + 12];
  const QChar d = line[offset + 13];
  if (!(isDigit(a) || a == u'-') || !isDigit(b) || !isDigit(c) || !isDigit(d))
    return std::nullopt;
  const QChar cell[] = {a, b, numfmt::DecimalSeparator, c, d};
  return QString(cell, 5);
}

QString shownLine(const QString& line)
{
  return line.size() > ShownLineLength ? line.left(ShownLineLength) + QStringLiteral("...") : line;
}

}  // namespace

QString MeasurementFileError::message() const
{
  const QString name = QFileInfo(path).fileName();
  switch (kind) {
    case Kind::None:
    case Kind::Cancelled:
      return {};
    case Kind::Read:
      return QStringLiteral("The file %1 could not be read: %2.\n\nNothing was changed.")
          .arg(path, reason);
    case Kind::BadLine:
      return QStringLiteral(
                 "The file %1 could not be opened: line %2 is not a measurement line:\n\n"
                 "\"%3\"\n\n"
                 "A count line holds the time and Br, for example 10:42:05;05,43; a "
                 "separator line is empty or holds 14 blanks. Correct the line in a text "
                 "editor and open the file again.\n\nNothing was changed.")
          .arg(name, QString::number(line), shownLine(lineText));
    case Kind::Write:
      return QStringLiteral(
                 "The file %1 could not be written: %2.\n\nNothing was saved; an existing "
                 "file of that name is unchanged. Choose another folder or name.")
          .arg(path, reason);
    case Kind::RewriteInPlace:
      return QStringLiteral(
                 "The file %1 could not be rewritten: %2.\n\nIts folder does not let a new "
                 "file be made, so the file was rewritten in place: its old data are cleared "
                 "and it holds only part of the data saved. Save again to another folder or "
                 "name.")
          .arg(path, reason);
    case Kind::Append:
      return QStringLiteral(
                 "The data could not be appended to the file %1: %2.\n\nThe file is "
                 "unchanged. Choose another folder or name.")
          .arg(path, reason);
  }
  return {};
}

std::optional<QVector<GridRow>> parseMeasurementFile(const QByteArray& content,
                                                     MeasurementFileError* error,
                                                     const ReadProgress& progress)
{
  QByteArrayView bytes(content);
  if (bytes.startsWith(QByteArrayView(Utf8Bom)))  // saved by an editor as UTF-8
    bytes = bytes.sliced(Utf8Bom.size());
  const QVector<QByteArrayView> lines = splitLines(bytes);
  const qint64 total = content.size();
  auto goOn = [&](qint64 done) {
    if (!progress || progress(done, total))
      return true;
    if (error)
      error->kind = MeasurementFileError::Kind::Cancelled;
    return false;
  };

  QVector<GridRow> rows(lines.size() + 2);
  rows[0].cell = {TimeHeader, BrHeader};
  qint64 nextReport = ProgressStepBytes;
  for (int i = 0; i < lines.size(); ++i) {
    const int r = i + 2;
    const qint64 done = lines[i].data() - content.constData();
    if (progress && done >= nextReport) {
      if (!goOn(done))
        return std::nullopt;
      nextReport = done + ProgressStepBytes;
    }
    if (isSeparatorLine(lines[i]))
      continue;
    const QString line = QString::fromLatin1(lines[i]);
    const int o = line.size() == DatedLineLength ? DatePrefixLength : 0;
    const QString time = line.mid(o, 8);
    std::optional<QString> br = brCell(line, o);
    // A time that begins with the byte-order mark's bytes would lose them when
    // its line is written first in a file and read again.
    if (!br || time.startsWith(QString::fromLatin1(Utf8Bom))) {
      if (error) {
        error->kind = MeasurementFileError::Kind::BadLine;
        error->line = i + 1;
        error->lineText = line;
      }
      return std::nullopt;
    }
    rows[r].cell = {MeasurementGrid::countNumberCell(r, time), std::move(*br)};
  }
  if (!goOn(total))
    return std::nullopt;
  return rows;
}

std::optional<QVector<GridRow>> readMeasurementFile(const QString& path,
                                                    MeasurementFileError* error,
                                                    const ReadProgress& progress)
{
  MeasurementFileError local;
  MeasurementFileError* err = error ? error : &local;
  *err = MeasurementFileError{};
  err->path = path;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    err->kind = MeasurementFileError::Kind::Read;
    err->reason = file.errorString();
    return std::nullopt;
  }
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    err->kind = MeasurementFileError::Kind::Read;
    err->reason = file.errorString();
    return std::nullopt;
  }
  return parseMeasurementFile(content, err, progress);
}

QByteArray measurementLines(const MeasurementGrid& grid, int firstRow, int lastRow)
{
  firstRow = std::max(firstRow, 2);
  lastRow = std::min(lastRow, grid.RowCount() - 1);
  QByteArray out;
  if (lastRow >= firstRow)
    out.reserve(qsizetype{lastRow - firstRow + 1} * 16);
  for (int r = firstRow; r <= lastRow; ++r) {
    const QString& br = grid.cell(r, 1);
    if (br.isEmpty())
      out += SeparatorLine;
    else
      out += (MeasurementGrid::timeOf(grid.cell(r, 0)) + numfmt::ListSeparator + br).toLatin1();
    out += CrLf;
  }
  return out;
}

namespace {

bool replaceWhole(const QString& path, const QByteArray& lines, MeasurementFileError* err)
{
  if (writeFileAtomically(path, lines, &err->reason))
    return true;
  err->kind = MeasurementFileError::Kind::Write;
  return false;
}

// The folder lets no new file be made beside the file, but the file itself may
// be written: the one case where a rewrite goes to the file in place.
bool onlyWritableInPlace(const QString& path)
{
  const QFileInfo file(path);
  return file.isFile() && file.isWritable() && !QFileInfo(file.absolutePath()).isWritable();
}

bool rewriteInPlace(const QString& path, const QByteArray& lines, MeasurementFileError* err)
{
  QFile file(path);
  const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
                  writeWhole(file, lines) && file.size() == lines.size();
  if (!ok) {
    err->kind = file.isOpen() ? MeasurementFileError::Kind::RewriteInPlace
                              : MeasurementFileError::Kind::Write;
    err->reason = writeFailureReason(file);
  }
  return ok;
}

bool append(const QString& path, const QByteArray& lines, MeasurementFileError* err)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    err->kind = MeasurementFileError::Kind::Append;
    err->reason = writeFailureReason(file);
    return false;
  }
  const qint64 oldSize = file.size();
  QByteArray out;
  // A file written by hand may lack its last line end; without one the
  // separator would run into the last count and the records would merge.
  if (oldSize > 0 && file.seek(oldSize - 1)) {
    const QByteArray last = file.read(1);
    if (last != "\n" && last != "\r")
      out += CrLf;
  }
  out += SeparatorLine + CrLf + lines;
  const bool ok =
      file.seek(oldSize) && writeWhole(file, out) && file.size() == oldSize + out.size();
  if (!ok) {
    err->kind = MeasurementFileError::Kind::Append;
    err->reason = writeFailureReason(file);
    file.resize(oldSize);  // the old data stay exactly as they were
    return false;
  }
  return true;
}

}  // namespace

bool writeMeasurementFile(const QString& path, const QByteArray& lines, MeasurementWriteMode mode,
                          MeasurementFileError* error)
{
  MeasurementFileError local;
  MeasurementFileError* err = error ? error : &local;
  *err = MeasurementFileError{};
  err->path = path;
  if (mode == MeasurementWriteMode::Append)
    return append(path, lines, err);
  if (replaceWhole(path, lines, err))
    return true;
  if (mode != MeasurementWriteMode::Rewrite || !onlyWritableInPlace(path))
    return false;
  *err = MeasurementFileError{};
  err->path = path;
  return rewriteInPlace(path, lines, err);
}

QString proposedMeasurementFileName(const QDate& today)
{
  const QString d = numfmt::formatDate(today);  // dd.MM.yyyy
  return d.mid(0, 2) + d.mid(3, 2) + d.mid(6, 4);
}

QString withCsvExtension(const QString& name)
{
  const QString file = QFileInfo(name).fileName();
  const int dot = file.lastIndexOf(u'.');
  const QString ext = dot >= 0 ? file.mid(dot) : QString();
  if (ext == QStringLiteral(".csv") || ext == QStringLiteral(".CSV"))
    return name;
  return name + QStringLiteral(".csv");
}

QString appendQuestionText(const QString& fileName)
{
  return QStringList{QStringLiteral("File named ") + fileName + QStringLiteral(" already exists"),
                     QStringLiteral("Would you like to append it?"),
                     QString(),
                     QStringLiteral("Yes - appends file by data you save;"),
                     QStringLiteral("No - rewrite file, old data will be cleared;"),
                     QString(),
                     QStringLiteral("Press Retry to enter another file name.")}
      .join(QStringLiteral("\r\n"));
}

QString notSavedText(const QString& fileName)
{
  return QStringLiteral("File ") + fileName + QStringLiteral(" did not saved");
}
