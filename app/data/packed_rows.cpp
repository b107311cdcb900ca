#include "data/packed_rows.h"

#include "data/measurement_grid.h"

#include "common/formats.h"

#include <QLatin1StringView>

#include <charconv>
#include <vector>

namespace {

constexpr qsizetype TimeLength = 8;
constexpr int MaxNumber = PackedRows::MaxNumber;
constexpr int MaxSeconds = 99 * 3600 + 59 * 60 + 59;

int digit(QChar c)
{
  return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

int twoDigits(QChar a, QChar b)
{
  const int x = digit(a);
  const int y = digit(b);
  return x < 0 || y < 0 ? -1 : x * 10 + y;
}

// "hh:mm:ss" with minutes and seconds below 60: the only times kept as seconds,
// since only they print back as they were.
std::optional<int> secondsOf(QStringView t)
{
  if (t.size() != TimeLength || t[2] != u':' || t[5] != u':')
    return std::nullopt;
  const int h = twoDigits(t[0], t[1]);
  const int m = twoDigits(t[3], t[4]);
  const int s = twoDigits(t[6], t[7]);
  if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59)
    return std::nullopt;
  return h * 3600 + m * 60 + s;
}

// "dd,dd", or "-d,dd" above zero: the Br texts a loader writes, each the one
// text of its number ("-0,00" is not, as 0 prints "00,00").
std::optional<int> hundredthsOf(QStringView t)
{
  if (t.size() != 5 || t[2] != numfmt::DecimalSeparator)
    return std::nullopt;
  const int frac = twoDigits(t[3], t[4]);
  if (frac < 0)
    return std::nullopt;
  if (t[0] == u'-') {
    const int units = digit(t[1]);
    if (units < 0 || units * 100 + frac == 0)
      return std::nullopt;
    return -(units * 100 + frac);
  }
  const int units = twoDigits(t[0], t[1]);
  return units < 0 ? std::nullopt : std::optional<int>(units * 100 + frac);
}

// "n) hh:mm:ss" with n written plainly (no sign, no leading zero).
bool countCellOf(QStringView t, int* number, int* seconds)
{
  const qsizetype digits = t.size() - 2 - TimeLength;
  if (digits < 1 || digits > 9 || t[digits] != u')' || t[digits + 1] != u' ')
    return false;
  if (digits > 1 && t[0] == u'0')
    return false;
  int n = 0;
  for (qsizetype i = 0; i < digits; ++i) {
    const int d = digit(t[i]);
    if (d < 0)
      return false;
    n = n * 10 + d;
  }
  const std::optional<int> s = secondsOf(t.right(TimeLength));
  if (!s || n > MaxNumber)
    return false;
  *number = n;
  *seconds = *s;
  return true;
}

void appendTime(int seconds, char* out)
{
  const int h = seconds / 3600;
  const int m = seconds / 60 % 60;
  const int s = seconds % 60;
  const char t[] = {char('0' + h / 10), char('0' + h % 10), ':',
                    char('0' + m / 10), char('0' + m % 10), ':',
                    char('0' + s / 10), char('0' + s % 10)};
  std::copy(t, t + TimeLength, out);
}

void appendBr(int hundredths, char* out)
{
  const int a = hundredths < 0 ? -hundredths : hundredths;
  out[0] = hundredths < 0 ? '-' : char('0' + a / 1000);
  out[1] = char('0' + a / 100 % 10);
  out[2] = ',';
  out[3] = char('0' + a / 10 % 10);
  out[4] = char('0' + a % 10);
}

// RenumberCounts keeps a count cell that already reads "(row - 1)) " and 8 characters.
bool numberedAs(int number, QStringView cell)
{
  char digits[12];
  const qsizetype length = std::to_chars(digits, digits + sizeof digits, number).ptr - digits;
  return cell.size() == length + 2 + TimeLength &&
         cell.startsWith(QLatin1StringView(digits, length)) && cell[length] == u')' &&
         cell[length + 1] == u' ';
}

}  // namespace

PackedRows::PackedRows(const QVector<GridRow>& rows)
{
  m_rows.reserve(rows.size());
  for (const GridRow& row : rows)
    append(row);
}

QString PackedRows::countCell(const Packed& p)
{
  char text[24];
  char* end = std::to_chars(text, text + 12, static_cast<int>(p.value)).ptr;
  *end++ = ')';
  *end++ = ' ';
  appendTime(static_cast<int>(p.seconds), end);
  return QString::fromLatin1(text, end + TimeLength - text);
}

QString PackedRows::brCell(const Packed& p)
{
  // Every count of a file shows one of these few texts; the views ask for
  // them a million times (the circular chart's labels, the grid, the
  // exports), so each is made once and shared.
  static const std::vector<QString> texts = [] {
    std::vector<QString> all;
    all.reserve(MaxBr - MinBr + 1);
    char text[5];
    for (int h = MinBr; h <= MaxBr; ++h) {
      appendBr(h, text);
      all.push_back(QString::fromLatin1(text, 5));
    }
    return all;
  }();
  return texts[p.br];
}

GridRow PackedRows::operator[](int row) const
{
  const Packed& p = m_rows[row];
  switch (p.kind) {
    case Count:
      return GridRow{{countCell(p), brCell(p)}};
    case Raw:
      return GridRow{raw(p)};
    default:
      return GridRow{};
  }
}

QString PackedRows::cell(int row, int col) const
{
  const Packed& p = m_rows[row];
  switch (p.kind) {
    case Count:
      return col == 0 ? countCell(p) : brCell(p);
    case Raw:
      return raw(p)[static_cast<size_t>(col)];
    default:
      return {};
  }
}

QVector<GridRow> PackedRows::toVector() const
{
  QVector<GridRow> out;
  out.reserve(m_rows.size());
  for (int r = 0; r < size(); ++r)
    out.append((*this)[r]);
  return out;
}

PackedRows::Packed PackedRows::pack(const GridRow& row)
{
  Packed p{};
  if (row.cell[0].isEmpty() && row.cell[1].isEmpty())
    return p;  // Blank
  int number = 0;
  int seconds = 0;
  const std::optional<int> br = hundredthsOf(row.cell[1]);
  if (br && countCellOf(row.cell[0], &number, &seconds)) {
    p.kind = Count;
    p.seconds = static_cast<quint64>(seconds);
    p.br = static_cast<quint64>(*br - MinBr);
    p.value = static_cast<quint64>(number);
    return p;
  }
  p.kind = Raw;
  if (m_freeRaw.isEmpty()) {
    p.value = static_cast<quint64>(m_raw.size());
    m_raw.append(row.cell);
  } else {
    p.value = m_freeRaw.takeLast();
    m_raw[p.value] = row.cell;
  }
  return p;
}

void PackedRows::release(const Packed& p)
{
  if (p.kind != Raw)
    return;
  m_raw[p.value] = {};
  m_freeRaw.append(static_cast<quint32>(p.value));
}

void PackedRows::append(const GridRow& row)
{
  m_rows.append(pack(row));
}

void PackedRows::appendBlank()
{
  m_rows.append(Packed{});
}

void PackedRows::appendCount(int number, int seconds, int brHundredths)
{
  Q_ASSERT(number >= 0 && number <= MaxNumber && seconds >= 0 && seconds <= MaxSeconds &&
           brHundredths >= MinBr && brHundredths <= MaxBr);
  Packed p{};
  p.kind = Count;
  p.seconds = static_cast<quint64>(seconds);
  p.br = static_cast<quint64>(brHundredths - MinBr);
  p.value = static_cast<quint64>(number);
  m_rows.append(p);
}

PackedRows PackedRows::mid(int first, int n) const
{
  PackedRows out;
  out.m_rows.reserve(n);
  for (int r = first; r < first + n; ++r) {
    const Packed& p = m_rows[r];
    out.m_rows.append(p.kind == Raw ? out.pack(GridRow{raw(p)}) : p);
  }
  return out;
}

void PackedRows::set(int row, const GridRow& texts)
{
  release(m_rows[row]);
  m_rows[row] = pack(texts);
}

void PackedRows::insertRows(int at, const PackedRows& rows)
{
  m_rows.insert(at, rows.m_rows.size(), Packed{});
  for (int i = 0; i < rows.size(); ++i) {
    const Packed& p = rows.m_rows[i];
    m_rows[at + i] = p.kind == Raw ? pack(GridRow{rows.raw(p)}) : p;
  }
}

void PackedRows::insertBlanks(int at, int n)
{
  m_rows.insert(at, n, Packed{});
}

void PackedRows::removeRows(int first, int n)
{
  if (n <= 0)
    return;
  for (int r = first; r < first + n; ++r)
    release(m_rows[r]);
  m_rows.remove(first, n);
}

void PackedRows::resize(int n)
{
  if (n < size())
    removeRows(n, size() - n);
  else
    m_rows.resize(n);
}

bool PackedRows::renumber(int row)
{
  Packed& p = m_rows[row];
  const int number = row - 1;
  if (p.kind == Count && number <= MaxNumber) {
    if (p.value == static_cast<quint64>(number))
      return false;
    p.value = static_cast<quint64>(number);
    return true;
  }
  const GridRow texts = (*this)[row];
  if (texts.cell[0].isEmpty() || numberedAs(number, texts.cell[0]))
    return false;
  set(row,
      GridRow{{QString::number(number) + QStringLiteral(") ") + texts.cell[0].right(TimeLength),
               texts.cell[1]}});
  return true;
}

bool PackedRows::hasBr(int row) const
{
  const Packed& p = m_rows[row];
  return p.kind == Count || (p.kind == Raw && !raw(p)[1].isEmpty());
}

bool PackedRows::hasCountCell(int row) const
{
  const Packed& p = m_rows[row];
  return p.kind == Count || (p.kind == Raw && !raw(p)[0].isEmpty());
}

bool PackedRows::countCellIs(int row, QStringView text) const
{
  const Packed& p = m_rows[row];
  switch (p.kind) {
    case Count:
      return text.size() > 2 + TimeLength && countCell(p) == text;
    case Raw:
      return raw(p)[0] == text;
    default:
      return text.isEmpty();
  }
}

bool PackedRows::brValue(int row, double* value) const
{
  const Packed& p = m_rows[row];
  if (p.kind == Count) {
    // The quotient is rounded once, as reading the text "05,43" is.
    *value = (static_cast<int>(p.br) + MinBr) / 100.0;
    return true;
  }
  return p.kind == Raw && numfmt::readReal(raw(p)[1], value);
}

std::optional<int> PackedRows::brHundredths(int row) const
{
  const Packed& p = m_rows[row];
  if (p.kind == Count)
    return static_cast<int>(p.br) + MinBr;
  return p.kind == Raw ? hundredthsOf(raw(p)[1]) : std::nullopt;
}

bool PackedRows::numberedAsRow(int row, int gridRow) const
{
  const Packed& p = m_rows[row];
  if (p.kind == Count)
    return p.value == static_cast<quint64>(gridRow - 1);
  return p.kind != Raw || raw(p)[0].isEmpty() || numberedAs(gridRow - 1, raw(p)[0]);
}

void PackedRows::appendCountLine(int row, QByteArray* out) const
{
  const Packed& p = m_rows[row];
  if (p.kind != Count) {
    const std::array<QString, 2>& t = raw(p);
    *out += (t[0].right(TimeLength) + numfmt::ListSeparator + t[1]).toLatin1();
    return;
  }
  char line[TimeLength + 6];
  appendTime(static_cast<int>(p.seconds), line);
  line[TimeLength] = ';';
  appendBr(static_cast<int>(p.br) + MinBr, line + TimeLength + 1);
  out->append(line, sizeof line);
}
