#include "data/measurement_file.h"

#include "common/atomic_file.h"
#include "common/formats.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int DatedLineLength = 25;
constexpr int DatePrefixLength = 11;
constexpr int ShownLineLength = 80;
constexpr qint64 ReadPieceSize = qint64{1} << 20;

bool isSeparatorLine(QByteArrayView line)
{
  return line.isEmpty() ||
         (line.size() == SeparatorLine.size() && line == QByteArrayView(SeparatorLine));
}

// Whether a time begins with the byte-order mark's bytes.
bool startsWithBom(QByteArrayView text)
{
  return text.size() >= 3 && text[0] == Utf8Bom[0] && text.startsWith(QByteArrayView(Utf8Bom));
}

int digit(char c)
{
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

int twoDigits(char a, char b)
{
  const int x = digit(a);
  const int y = digit(b);
  return x < 0 || y < 0 ? -1 : x * 10 + y;
}

// Seconds of a time "hh:mm:ss" that prints back the same, else -1.
int secondsOf(QByteArrayView t)
{
  if (t[2] != ':' || t[5] != ':')
    return -1;
  const int h = twoDigits(t[0], t[1]);
  const int m = twoDigits(t[3], t[4]);
  const int s = twoDigits(t[6], t[7]);
  if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59)
    return -1;
  return h * 3600 + m * 60 + s;
}

// The Br of a count line from the pairs at positions 10-11 and 13-14; the
// characters at 9 and 12 are not looked at, so a decimal point reads as well.
// Each pair is two digits, the first may be a minus and a digit (-1,50);
// anything else (a cut-off line, "99,e9", "+-,25") is no count, so what is read
// is always a number the file can hold again as it was read. "-0,00" reads as
// a count whose text is kept, as its number would print "00,00".
enum class Br { Bad, Number, Text };

Br brOf(QByteArrayView line, qsizetype offset, int* hundredths)
{
  if (line.size() < offset + 14)
    return Br::Bad;
  const char a = line[offset + 9];
  const int units = digit(line[offset + 10]);
  const int frac = twoDigits(line[offset + 12], line[offset + 13]);
  if (units < 0 || frac < 0)
    return Br::Bad;
  if (a == '-') {
    *hundredths = -(units * 100 + frac);
    return *hundredths == 0 ? Br::Text : Br::Number;
  }
  const int tens = digit(a);
  if (tens < 0)
    return Br::Bad;
  *hundredths = (tens * 10 + units) * 100 + frac;
  return Br::Number;
}

// Turns lines into packed rows as they come, so a file is read in pieces and
// never held whole, as text or as lines.
class RowReader {
 public:
  explicit RowReader(qint64 sizeHint)
  {
    m_rows.reserve(sizeHint / 16 + 3);
    m_rows.append(GridRow{{TimeHeader, BrHeader}});
    m_rows.appendBlank();
  }

  // Takes the next piece of the file; false once a line is bad.
  bool feed(QByteArrayView bytes, MeasurementFileError* error)
  {
    if (m_atStart && !bytes.isEmpty()) {
      // The first piece of a file holds at least its first megabyte, so a
      // byte-order mark is never split.
      m_atStart = false;
      if (bytes.startsWith(QByteArrayView(Utf8Bom)))  // saved by an editor as UTF-8
        bytes = bytes.sliced(Utf8Bom.size());
    }
    qsizetype start = 0;
    if (m_skipLf && !bytes.isEmpty() && bytes[0] == '\n')
      start = 1;
    m_skipLf = false;
    const qsizetype n = bytes.size();
    const char* data = bytes.data();
    for (qsizetype i = start; i < n; ++i) {
      const char ch = data[i];
      if (ch > '\r' || (ch != '\n' && ch != '\r'))
        continue;
      if (!line(bytes.sliced(start, i - start), error))
        return false;
      if (ch == '\r') {
        if (i + 1 < n && bytes[i + 1] == '\n')
          ++i;
        else if (i + 1 == n)
          m_skipLf = true;
      }
      start = i + 1;
    }
    m_partial.append(bytes.sliced(start));
    return true;
  }

  // The text after the last line end is a line when it is not empty.
  std::optional<PackedRows> finish(MeasurementFileError* error)
  {
    if (!m_partial.isEmpty() && !take(m_partial, error))
      return std::nullopt;
    return std::move(m_rows);
  }

 private:
  bool line(QByteArrayView bytes, MeasurementFileError* error)
  {
    if (m_partial.isEmpty())
      return take(bytes, error);
    m_partial.append(bytes);
    const bool ok = take(m_partial, error);
    m_partial.clear();
    return ok;
  }

  bool take(QByteArrayView line, MeasurementFileError* error)
  {
    ++m_lines;
    const int r = m_rows.size();
    if (isSeparatorLine(line)) {
      m_rows.appendBlank();
      return true;
    }
    const qsizetype o = line.size() == DatedLineLength ? DatePrefixLength : 0;
    int hundredths = 0;
    const Br br = brOf(line, o, &hundredths);
    // A time that begins with the byte-order mark's bytes would lose them when
    // its line is written first in a file and read again.
    if (br == Br::Bad || startsWithBom(line.sliced(o))) {
      if (error) {
        error->kind = MeasurementFileError::Kind::BadLine;
        error->line = m_lines;
        error->lineText = QString::fromLatin1(line);
      }
      return false;
    }
    const QByteArrayView time = line.sliced(o, 8);
    const int seconds = secondsOf(time);
    if (br == Br::Number && seconds >= 0 && r - 1 <= PackedRows::MaxNumber) {
      m_rows.appendCount(r - 1, seconds, hundredths);
      return true;
    }
    const char cell[] = {line[o + 9], line[o + 10], ',', line[o + 12], line[o + 13]};
    m_rows.append(GridRow{{MeasurementGrid::countNumberCell(r, QString::fromLatin1(time)),
                           QString::fromLatin1(cell, 5)}});
    return true;
  }

  PackedRows m_rows;
  QByteArray m_partial;  // a line cut by the end of a piece
  int m_lines = 0;
  bool m_atStart = true;
  bool m_skipLf = false;  // a piece ended in CR: a LF starting the next one ends nothing
};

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
    case Kind::Cancelled:  // the user stopped the read and knows it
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

std::optional<PackedRows> parseMeasurementFile(const QByteArray& content,
                                               MeasurementFileError* error)
{
  RowReader reader(content.size());
  if (!reader.feed(content, error))
    return std::nullopt;
  return reader.finish(error);
}

std::optional<PackedRows> readMeasurementFile(const QString& path, MeasurementFileError* error,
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
  const qint64 total = file.size();
  RowReader reader(total);
  QByteArray piece(ReadPieceSize, Qt::Uninitialized);
  qint64 done = 0;
  for (;;) {
    const qint64 got = file.read(piece.data(), piece.size());
    if (got < 0) {
      err->kind = MeasurementFileError::Kind::Read;
      err->reason = file.errorString();
      return std::nullopt;
    }
    if (got == 0)
      break;
    done += got;
    if (!reader.feed(QByteArrayView(piece.constData(), got), err))
      return std::nullopt;
    if (progress && !progress(done, std::max(total, done))) {
      err->kind = MeasurementFileError::Kind::Cancelled;
      return std::nullopt;
    }
  }
  std::optional<PackedRows> rows = reader.finish(err);
  if (rows && progress && done == 0 && !progress(0, 0)) {
    err->kind = MeasurementFileError::Kind::Cancelled;
    return std::nullopt;
  }
  return rows;
}

QByteArray measurementLines(const MeasurementGrid& grid, int firstRow, int lastRow)
{
  firstRow = std::max(firstRow, 2);
  lastRow = std::min(lastRow, grid.RowCount() - 1);
  QByteArray out;
  if (lastRow >= firstRow)
    out.reserve(qsizetype{lastRow - firstRow + 1} * 16);
  const PackedRows& rows = grid.packedRows();
  for (int r = firstRow; r <= lastRow; ++r) {
    if (rows.hasBr(r))
      rows.appendCountLine(r, &out);
    else
      out += SeparatorLine;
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
