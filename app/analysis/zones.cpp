#include "analysis/zones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// x > 0 rounded to 9 significant digits: digits 100000000..999999999 times
// 10^exponent.
struct NineDigits {
  long long digits = 0;
  int exponent = 0;
  bool operator==(const NineDigits&) const = default;
};

// The rounding by one multiplication or division by an exact power of ten
// (10^22 is the last one a double holds exactly): the result is within 1e-7 of
// the exact x / 10^exponent, so unless that lies within 1e-6 of a half, it
// rounds as the exact value does. Nothing for those close calls and for
// numbers beyond the powers held exactly.
std::optional<NineDigits> roundedFast(double x)
{
  static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // log10(2) times the binary exponent: the decimal one, or one below it.
  int exponent = static_cast<int>(std::floor(std::ilogb(x) * 0.30102999566398120)) - 8;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (exponent < -22 || exponent > 22)
      return std::nullopt;
    const double q = exponent < 0 ? x * Powers[-exponent] : x / Powers[exponent];
    if (q >= 1e9) {
      ++exponent;
      continue;
    }
    const double whole = std::floor(q);
    if (q < 1e8 || std::abs(q - whole - 0.5) < 1e-6)
      return std::nullopt;
    const auto digits = static_cast<long long>(q - whole < 0.5 ? whole : whole + 1);
    // 999999999.7 rounds up to the next power of ten.
    return digits == 1000000000 ? NineDigits{100000000, exponent + 1}
                                : NineDigits{digits, exponent};
  }
  return std::nullopt;
}

// The same, correctly rounded as "%.9g" rounds, from the printed digits.
NineDigits roundedExactly(double x)
{
  char text[32];
  const char* end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 8).ptr;
  // "d.dddddddde[+-]xx"
  NineDigits n;
  const char* c = text;
  for (; c < end && *c != 'e'; ++c)
    if (*c != '.')
      n.digits = n.digits * 10 + (*c - '0');
  int power = 0;
  if (c + 1 < end)
    std::from_chars(c + 1 + (c[1] == '+'), end, power);
  n.exponent = power - 8;
  return n;
}

NineDigits rounded(double x)
{
  const auto fast = roundedFast(x);
  return fast ? *fast : roundedExactly(x);
}

}  // namespace

bool AgreeTo9Digits(double a, double b)
{
  if (a == b)
    return true;
  if (!std::isfinite(a) || !std::isfinite(b))
    return false;
  // Numbers that print alike to 9 significant digits lie less than 1e-8 of
  // their size apart; only those close calls need the digits. Past this test
  // both have one sign and neither is 0.
  if (std::abs(a - b) > 2e-8 * std::max(std::abs(a), std::abs(b)))
    return false;
  return rounded(std::abs(a)) == rounded(std::abs(b));
}

namespace {

bool reaches(double k, double limit)
{
  return k >= limit || AgreeTo9Digits(k, limit);
}

bool above(double v, double limit)
{
  return v > limit && !AgreeTo9Digits(v, limit);
}

// Walks one record's counts in order, step by step, growing and closing zones.
class ZoneFinder {
 public:
  ZoneFinder(const SeriesPoints& line, double step, const ZoneLimits& limits, ZoneFindings* out)
      : m_line(line), m_step(step), m_limits(limits), m_out(out)
  {
  }

  void startRecord(int record)
  {
    closeZone();
    m_record = record;
    m_havePrevious = false;
  }

  void count(int row)
  {
    const int i = row - 1;
    if (i < 0 || i >= m_line.count() || m_line.null[i] || !std::isfinite(m_line.y[i])) {
      // The chart breaks its line at a row without a value; a step across the
      // gap would join counts that are not neighbours.
      closeZone();
      m_havePrevious = false;
      return;
    }
    const double v = m_line.y[i];
    checkOutside(row, v);
    if (m_limits.gradient && m_havePrevious)
      stepTo(row, v);
    m_havePrevious = true;
    m_previousRow = row;
    m_previousValue = v;
  }

  void finish() { closeZone(); }

 private:
  void checkOutside(int row, double v)
  {
    const bool high = m_limits.upper && above(v, *m_limits.upper);
    const bool low = m_limits.lower && above(*m_limits.lower, v);
    if (high || low)
      m_out->outside.append({m_record, row, v});
  }

  void stepTo(int row, double v)
  {
    const double k = std::abs(v - m_previousValue) / m_step;
    if (!reaches(k, *m_limits.gradient)) {
      closeZone();
      return;
    }
    if (!m_open) {
      m_open = true;
      m_zone =
          GradientZone{m_record, m_previousRow, row, k, m_previousRow, std::abs(m_previousValue)};
    } else if (k > m_zone.kMax && !AgreeTo9Digits(k, m_zone.kMax)) {
      m_zone.kMax = k;
      m_zone.atRow = m_previousRow;
    }
    m_zone.lastRow = row;
    m_zone.maxAbs = std::max(m_zone.maxAbs, std::abs(v));
  }

  void closeZone()
  {
    if (m_open)
      m_out->zones.append(m_zone);
    m_open = false;
  }

  const SeriesPoints& m_line;
  const double m_step;
  const ZoneLimits& m_limits;
  ZoneFindings* m_out;
  int m_record = 1;
  bool m_havePrevious = false;
  int m_previousRow = 0;
  double m_previousValue = 0.0;
  bool m_open = false;
  GradientZone m_zone;
};

double usableStep(double step)
{
  return std::isfinite(step) && step > 0.0 ? step : 1.0;
}

// The closing column repeats column 0 and the closing line repeats line 0: a
// node and its repeat are one count, so a step that reaches the limit across
// the join marks both places where that count is drawn.
void shareClosingMarks(const MapSeries& map, QVector<bool>& marks)
{
  const int columns = map.closedColumns();
  const int lastX = columns - 1;
  const int lastZ = map.closedLines() - 1;
  auto share = [&](int x0, int z0, int x1, int z1) {
    if (!map.hasValue(x0, z0) || !map.hasValue(x1, z1))
      return;
    bool& a = marks[z0 * columns + x0];
    bool& b = marks[z1 * columns + x1];
    a = b = a || b;
  };
  auto acrossColumns = [&] {
    for (int z = 0; z <= lastZ; ++z)
      share(0, z, lastX, z);
  };
  acrossColumns();
  for (int x = 0; x <= lastX; ++x)
    share(x, 0, x, lastZ);
  // Once more, so the corner's mark reaches all four of its places.
  acrossColumns();
}

}  // namespace

ZoneFindings FindZones(const MeasurementGrid& grid, const SeriesPoints& line, double step,
                       const ZoneLimits& limits)
{
  ZoneFindings f;
  f.limitsSet = limits.anySet();
  if (f.limitsSet) {
    ZoneFinder finder(line, usableStep(step), limits, &f);
    // Records as the navigator counts them: record 1 starts at row 2, and
    // every row with an empty count cell ends one and starts the next.
    int record = 1;
    finder.startRecord(record);
    for (int r = 2; r < grid.RowCount(); ++r) {
      if (!grid.hasCountCell(r))
        finder.startRecord(++record);
      else
        finder.count(r);
    }
    finder.finish();
  }
  if (!f.limitsSet)
    f.verdict = ZoneVerdict::None;
  else if (!f.outside.isEmpty())
    f.verdict = ZoneVerdict::Outside;
  else if (!f.zones.isEmpty())
    f.verdict = ZoneVerdict::Indications;
  else
    f.verdict = ZoneVerdict::Within;
  return f;
}

QString ZoneVerdictText(const ZoneFindings& findings)
{
  switch (findings.verdict) {
    case ZoneVerdict::None:
      return QStringLiteral("No limits set");
    case ZoneVerdict::Outside:
      return QStringLiteral("Outside the limits: %1 counts").arg(findings.outside.size());
    case ZoneVerdict::Indications:
      return QStringLiteral("Stress concentration zones: %1").arg(findings.zones.size());
    case ZoneVerdict::Within:
      break;
  }
  return QStringLiteral("Within the limits");
}

QString ZoneVerdictWord(ZoneVerdict verdict)
{
  switch (verdict) {
    case ZoneVerdict::None:
      return QStringLiteral("none");
    case ZoneVerdict::Outside:
      return QStringLiteral("outside");
    case ZoneVerdict::Indications:
      return QStringLiteral("indications");
    case ZoneVerdict::Within:
      break;
  }
  return QStringLiteral("within");
}

QVector<bool> MapGradientMarks(const MapSeries& map, bool transpose, double step, double stepAcross,
                               std::optional<double> gradientLimit)
{
  const int columns = map.closedColumns();
  const int lines = map.closedLines();
  // A map not built (only the line was asked for) has no nodes to mark.
  if (!gradientLimit || map.closed.size() != qsizetype{columns} * lines)
    return {};
  QVector<bool> marks(qsizetype{columns} * lines, false);
  const double alongX = usableStep(transpose ? step : stepAcross);
  const double alongZ = usableStep(transpose ? stepAcross : step);
  const double limit = *gradientLimit;
  auto pair = [&](int x0, int z0, int x1, int z1, double distance) {
    const double a = map.at(x0, z0);
    const double b = map.at(x1, z1);
    if (std::isnan(a) || std::isnan(b) || !reaches(std::abs(b - a) / distance, limit))
      return;
    marks[z0 * columns + x0] = true;
    marks[z1 * columns + x1] = true;
  };
  for (int z = 0; z < lines; ++z)
    for (int x = 0; x < columns; ++x) {
      if (x + 1 < columns)
        pair(x, z, x + 1, z, alongX);
      if (z + 1 < lines)
        pair(x, z, x, z + 1, alongZ);
    }
  shareClosingMarks(map, marks);
  return marks;
}
