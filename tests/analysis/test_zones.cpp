/*
 * Tests the search for stress concentration zones, counts outside the limits, the verdict text,
 * nine-digit agreement of numbers, and gradient marks on a map. Most tests are data-driven: a
 * _data slot writes cells as text, with "|" for a separator and "x" for an unreadable count, along
 * with limits and expected results. Its namesake then builds a MeasurementGrid with fillGrid and
 * runs FindZones, AnalyseMeasurements or MapGradientMarks on it. The helpers turn the findings
 * into semicolon-separated text and the marks into a character picture, so each row compares plain
 * strings with QTEST.
 */
#include "analysis/measurement_analysis.h"
#include "analysis/test_statistics_grid.h"
#include "analysis/zones.h"
#include "common/formats.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Turns a limit cell into an optional value: empty text means the limit is not set, and text in
// the data's decimal-comma form such as "0,5" reads as 0.5. Text that cannot be read stops the
// whole run with qFatal, because the test row itself is broken.
std::optional<double> limitOf(const QString& text)
{
  double v = 0.0;
  if (text.isEmpty())
    return std::nullopt;
  if (!numfmt::readReal(text, &v))
    qFatal("bad limit in a test case: %s", qPrintable(text));
  return v;
}

// Each limit is read on its own, so any mix of the three can be set; when all three are empty the
// verdict is "No limits set".
ZoneLimits limitsOf(const QString& gradient, const QString& upper, const QString& lower)
{
  ZoneLimits l;
  l.gradient = limitOf(gradient);
  l.upper = limitOf(upper);
  l.lower = limitOf(lower);
  return l;
}

// "RECORD;FIRST;LAST;KMAX;AT;MAXABS | ..." with count numbers, as a reader of
// the zones table sees them.
QString zonesText(const ZoneFindings& f)
{
  QStringList parts;
  // Rows become count numbers with CountNumberOfRow, so the expected strings count separators too:
  // after a separator at count 5, the next counts are 6 onward.
  for (const GradientZone& z : f.zones)
    parts << QStringLiteral("%1;%2;%3;%4;%5;%6")
                 .arg(z.record)
                 .arg(CountNumberOfRow(z.firstRow))
                 .arg(CountNumberOfRow(z.lastRow))
                 .arg(numfmt::general(z.kMax))
                 .arg(CountNumberOfRow(z.atRow))
                 .arg(numfmt::general(z.maxAbs));
  // With no zones the join gives an empty string, which matches the rows whose "zones" column is
  // "".
  return parts.join(QStringLiteral(" | "));
}

// "RECORD;COUNT;VALUE | ...".
QString outsideText(const ZoneFindings& f)
{
  QStringList parts;
  for (const OutsideCount& o : f.outside)
    parts << QStringLiteral("%1;%2;%3")
                 .arg(o.record)
                 .arg(CountNumberOfRow(o.row))
                 .arg(numfmt::general(o.value));
  return parts.join(QStringLiteral(" | "));
}

// Finds zones on the line of a linear fill made straight from the cells, with no
// MeasurementOptions, so no trend removal or stress conversion comes in.
ZoneFindings findPlain(const QStringList& cells, double step, const ZoneLimits& limits)
{
  MeasurementGrid grid;
  fillGrid(grid, cells);
  const LinearFill fill = ComputeLinearFill(grid, {}, 0.0);
  return FindZones(grid, fill.line, step, limits);
}

QStringList cellsOf(const char* text)
{
  // "1,00 5,00 | 7,00": blanks part the cells, "|" is a separator, "x" a count
  // whose value cannot be read.
  QStringList cells;
  // SkipEmptyParts keeps a double blank from making an empty cell; only "|" becomes an empty
  // QString, which fillGrid takes as a separator.
  for (const QString& c : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
    cells << (c == QStringLiteral("|") ? QString() : c);
  return cells;
}

// The closed grid of a map as text, line by line: '#' a marked node, '.' an
// unmarked one, ' ' a hole.
QStringList marksPicture(const MapSeries& map, const QVector<bool>& marks)
{
  QStringList lines;
  // The marks are stored line by line, at index z * closedColumns + x; mapMarks checks their count
  // before any picture is drawn.
  for (int z = 0; z < map.closedLines(); ++z) {
    QString line;
    for (int x = 0; x < map.closedColumns(); ++x)
      line += !map.hasValue(x, z) ? u' ' : marks[z * map.closedColumns() + x] ? u'#' : u'.';
    lines << line;
  }
  return lines;
}

MapSeries mapOf(const QStringList& cells, int columns, int lines, bool transpose)
{
  MeasurementGrid grid;
  fillGrid(grid, cells);
  MapOptions o;
  o.size = {columns, lines};
  o.transpose = transpose;
  return ComputeMapSeries(grid, o);
}

}  // namespace

// Qt test class: each *_data slot fills the rows that its namesake reads with QFETCH and checks
// with QTEST.
class TestZones : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void definitions_data();
  void definitions();
  void valuesAreTheLinearChartsValues_data();
  void valuesAreTheLinearChartsValues();
  void aLineWithoutAMapGetsNoMapMarks();
  void agreeTo9Digits_data();
  void agreeTo9Digits();
  void agreeTo9DigitsAsPrinted();
  void mapMarks_data();
  void mapMarks();
  void mapMarksNeedAGradientLimit();
};

// The limits are text, so "" stands for an unset limit; "zones" and "outside" use the formats of
// zonesText and outsideText.
void TestZones::definitions_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<double>("step");
  QTest::addColumn<QString>("kLimit");
  QTest::addColumn<QString>("upper");
  QTest::addColumn<QString>("lower");
  QTest::addColumn<QString>("zones");
  QTest::addColumn<QString>("outside");
  QTest::addColumn<QString>("verdict");

  // NaN is one of the bad steps in the last rows.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Counts 1..4, a separator at 5, counts 6..9.
  QTest::newRow("zones at the start and at the end of a record")
      << cellsOf("1,00 5,00 5,50 6,00 | 5,00 5,20 5,40 9,00") << 1.0 << "3"
      << ""
      << ""
      << "1;1;2;4;1;5 | 2;8;9;3,6;8;9"
      << ""
      << "Stress concentration zones: 2";
  // K of 3 reaches the limit inside each record, but the jump from 4 to 7 across the separator at
  // count 3 is no step; the count of 10 above the upper limit of 9 makes the verdict report the
  // outside count rather than the zones.
  QTest::newRow("a separator ends a zone: no step crosses it")
      << cellsOf("1,00 4,00 | 7,00 10,00") << 1.0 << "3"
      << "9"
      << ""
      << "1;1;2;3;1;4 | 2;4;5;3;4;10"
      << "2;5;10"
      << "Outside the limits: 1 counts";
  // The unreadable count at 3 splits the zones into 1..2 and 4..5, yet both keep record number 1.
  QTest::newRow("a count without a value breaks the steps, not the record")
      << cellsOf("1,00 4,00 x 7,00 10,00") << 1.0 << "3"
      << ""
      << ""
      << "1;1;2;3;1;4 | 1;4;5;3;4;10"
      << ""
      << "Stress concentration zones: 2";
  // Count 1 is record 1, the separators at counts 2 and 3 enclose an empty record 2, and the 9 at
  // count 5 above the upper 5 belongs to record 3.
  QTest::newRow("an empty record still takes its number")
      << cellsOf("1,00 | | 1,00 9,00") << 1.0 << ""
      << "5"
      << ""
      << ""
      << "3;5;9"
      << "Outside the limits: 1 counts";
  // Every step has K = 2, so one zone spans counts 1..4, and its K max is reported at count 1,
  // where the first step starts.
  QTest::newRow("ties of K max go to the first step")
      << cellsOf("1,00 3,00 1,00 3,00") << 1.0 << "1"
      << ""
      << ""
      << "1;1;4;2;1;3"
      << ""
      << "Stress concentration zones: 1";
  // 2,10 - 1,40 is 0.7000000000000002, a hair above the first two steps' 0.7.
  QTest::newRow("K max agreeing to 9 digits is a tie")
      << cellsOf("0,00 0,70 1,40 2,10") << 1.0 << "0,5"
      << ""
      << ""
      << "1;1;4;0,7;1;2,1"
      << ""
      << "Stress concentration zones: 1";
  // 0,30 - 0,20 is 0.09999999999999998.
  QTest::newRow("a K agreeing with the limit to 9 digits reaches it")
      << cellsOf("0,20 0,30") << 1.0 << "0,1"
      << ""
      << ""
      << "1;1;2;0,1;1;0,3"
      << ""
      << "Stress concentration zones: 1";
  // The same cells as the row above, but the limit differs from K = 0.09999999999999998 in the 9th
  // significant digit, so there is no zone.
  QTest::newRow("a K below the limit in the 9th digit does not")
      << cellsOf("0,20 0,30") << 1.0 << "0,100000001"
      << ""
      << ""
      << ""
      << ""
      << "Within the limits";
  // Counts 1 and 2 lie exactly on the lower 1 and upper 5 limits and are inside; 5,01 and 0,99 are
  // listed in count order.
  QTest::newRow("values equal to a limit are inside") << cellsOf("1,00 5,00 5,01 0,99") << 1.0 << ""
                                                      << "5"
                                                      << "1"
                                                      << ""
                                                      << "1;3;5,01 | 1;4;0,99"
                                                      << "Outside the limits: 2 counts";
  // The step of 8 would be a large K, but with no gradient limit no zone is looked for.
  QTest::newRow("upper only: a jump is no zone") << cellsOf("1,00 9,00") << 1.0 << ""
                                                 << "5"
                                                 << ""
                                                 << ""
                                                 << "1;2;9"
                                                 << "Outside the limits: 1 counts";
  // With only a lower limit of 5, only the 1 at count 1 is outside.
  QTest::newRow("lower only") << cellsOf("1,00 9,00") << 1.0 << ""
                              << ""
                              << "5"
                              << ""
                              << "1;1;1"
                              << "Outside the limits: 1 counts";
  // K = 0.5 stays below the limit of 1, and with no upper limit the values of 50 are never
  // checked.
  QTest::newRow("gradient only: high values are no concern") << cellsOf("50,00 50,50") << 1.0 << "1"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "Within the limits";
  // The zone at counts 1..2 is still listed, but the verdict names the outside count, 5 above 4.
  QTest::newRow("outside comes before indications") << cellsOf("1,00 5,00") << 1.0 << "3"
                                                    << "4"
                                                    << ""
                                                    << "1;1;2;4;1;5"
                                                    << "1;2;5"
                                                    << "Outside the limits: 1 counts";
  QTest::newRow("no limit set: nothing is looked for") << cellsOf("1,00 9,00") << 1.0 << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "No limits set";
  // K = (5 - 1) / 2 = 2 stays below the limit of 3.
  QTest::newRow("K is per mm: a step of 2 halves it") << cellsOf("1,00 5,00") << 2.0 << "3"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "Within the limits";
  // K = 4 / 2 = 2 reaches a limit of 2, and K max is printed per mm as 2.
  QTest::newRow("a step of 2 mm") << cellsOf("1,00 5,00") << 2.0 << "2"
                                  << ""
                                  << ""
                                  << "1;1;2;2;1;5"
                                  << ""
                                  << "Stress concentration zones: 1";
  // Zero, a negative step and NaN all act as a step of 1, giving K = 4; %g puts the bad value in
  // the row name.
  for (const double bad : {0.0, -1.0, nan})
    QTest::addRow("a step of %g counts as 1", bad) << cellsOf("1,00 5,00") << bad << "3"
                                                   << ""
                                                   << ""
                                                   << "1;1;2;4;1;5"
                                                   << ""
                                                   << "Stress concentration zones: 1";
}

void TestZones::definitions()
{
  QFETCH(QStringList, cells);
  QFETCH(double, step);
  QFETCH(QString, kLimit);
  QFETCH(QString, upper);
  QFETCH(QString, lower);
  // Every row goes through the same findPlain path; only the cells, the step and the limits
  // change.
  const ZoneFindings f = findPlain(cells, step, limitsOf(kLimit, upper, lower));
  QTEST(zonesText(f), "zones");
  QTEST(outsideText(f), "outside");
  QTEST(ZoneVerdictText(f), "verdict");
}

// These rows go through AnalyseMeasurements, so the zones use the same trend removal and stress
// conversion as the linear chart.
void TestZones::valuesAreTheLinearChartsValues_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("trend");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QString>("zones");
  QTest::addColumn<QString>("outside");
  QTest::addColumn<QString>("verdict");

  // The limits: K 1 and upper 5 in mT, K 150 and upper 10 in MPa; the law is
  // S = (Br - 1) * 100.
  QTest::newRow("mT") << cellsOf("1,00 2,00 4,00 8,00") << false << false << "1;1;4;4;3;8"
                      << "1;4;8"
                      << "Outside the limits: 1 counts";
  // A cubic passes exactly through four points, so the detrended counts share one level; it stays
  // below 5 and no steps remain, so nothing is found.
  QTest::newRow("trend removed: a cubic through the counts leaves them flat")
      << cellsOf("1,00 2,00 4,00 8,00") << true << false << ""
      << ""
      << "Within the limits";
  // 1,10 mT is 10.000000000000009 MPa: at the upper limit, so inside.
  QTest::newRow("MPa: the MPa limits are in force")
      << cellsOf("1,00 1,10 3,00") << false << true << "1;2;3;190;2;200"
      << "1;3;200"
      << "Outside the limits: 1 counts";
  // The counts are (0,5 - 1) * 100 = -50 and (-2 - 1) * 100 = -300 MPa, so K = 250 reaches 150;
  // the zone's max is |-300| = 300, and neither value is above 10.
  QTest::newRow("MPa below zero: the zone's largest |value|")
      << cellsOf("0,50 -2,00") << false << true << "1;1;2;250;1;300"
      << ""
      << "Stress concentration zones: 1";
  // The expected 275 is (3.75 - 1) * 100, where 3.75 mT is the mean of the counts: the trend is
  // removed first, and the flat level is then converted and lies above the upper 10 at every
  // count.
  QTest::newRow("MPa with the trend removed: detrended in mT, then converted")
      << cellsOf("1,00 2,00 4,00 8,00") << true << true << ""
      << "1;1;275 | 1;2;275 | 1;3;275 | 1;4;275"
      << "Outside the limits: 4 counts";
}

void TestZones::valuesAreTheLinearChartsValues()
{
  QFETCH(QStringList, cells);
  QFETCH(bool, trend);
  QFETCH(bool, stress);
  MeasurementGrid grid;
  fillGrid(grid, cells);
  MeasurementOptions o;
  o.removeTrend = trend;
  o.stress = stress;
  // Both sets of limits are given; the analysis has to choose the MPa set when stress is on and
  // the mT set otherwise.
  o.law = hundredPerMilliTesla();
  o.zones.mT = limitsOf(QStringLiteral("1"), QStringLiteral("5"), QString());
  o.zones.MPa = limitsOf(QStringLiteral("150"), QStringLiteral("10"), QString());
  const MeasurementAnalysis a = AnalyseMeasurements(grid, o);
  QTEST(zonesText(a.zones), "zones");
  QTEST(outsideText(a.zones), "outside");
  QTEST(ZoneVerdictText(a.zones), "verdict");
}

// Zones are found with the line; a request without the map must not read the
// map that was never built.
void TestZones::aLineWithoutAMapGetsNoMapMarks()
{
  MeasurementGrid grid;
  fillGrid(grid, cellsOf("1,00 5,00"));
  MeasurementOptions o;
  o.zones.mT.gradient = 3.0;
  AnalysisRequest request;
  // The request asks for the linear and zone parts only, so no map is built.
  request.parts = LinearPart | ZonesPart;
  const MeasurementAnalysis a = AnalyseMeasurements(grid, o, request);
  QCOMPARE(zonesText(a.zones), QStringLiteral("1;1;2;4;1;5"));
  // Without a map the marks stay empty rather than sized to a map.
  QVERIFY(a.mapMarks.isEmpty());
}

void TestZones::agreeTo9Digits_data()
{
  QTest::addColumn<double>("a");
  QTest::addColumn<double>("b");
  QTest::addColumn<bool>("agree");
  const double inf = std::numeric_limits<double>::infinity();
  QTest::newRow("equal") << 5.43 << 5.43 << true;
  QTest::newRow("rounding noise") << 0.1 << 0.09999999999999998 << true;
  QTest::newRow("the 10th digit") << 0.1 << 0.1000000001 << true;
  QTest::newRow("the 9th digit") << 0.1 << 0.100000001 << false;
  // The two differ only in the 10th significant digit.
  QTest::newRow("large") << 123456789000.0 << 123456789400.0 << true;
  QTest::newRow("large, 9th digit") << 123456789000.0 << 123456790000.0 << false;
  // No absolute tolerance: numbers of opposite sign never agree, however tiny they are.
  QTest::newRow("signs differ") << 1e-12 << -1e-12 << false;
  // Zero agrees with no nonzero number, however small, since agreement is relative.
  QTest::newRow("zero and a tiny number") << 0.0 << 1e-300 << false;
  QTest::newRow("infinity") << inf << 1e308 << false;
}

void TestZones::agreeTo9Digits()
{
  QFETCH(double, a);
  QFETCH(double, b);
  QFETCH(bool, agree);
  // Both orders are checked, so agreement must be symmetric.
  QCOMPARE(AgreeTo9Digits(a, b), agree);
  QCOMPARE(AgreeTo9Digits(b, a), agree);
}

// The fast rounding against printing, on numbers a hair either side of the
// halfway points between 9-digit numbers, where rounding is a close call, and
// on neighbours a little further apart, at sizes from 1e-40 to 1e40.
void TestZones::agreeTo9DigitsAsPrinted()
{
  // The reference: two numbers agree when printf's %.9g, nine significant digits, prints them the
  // same.
  auto printedAlike = [](double a, double b) {
    char ta[32];
    char tb[32];
    std::snprintf(ta, sizeof ta, "%.9g", a);
    std::snprintf(tb, sizeof tb, "%.9g", b);
    return std::strcmp(ta, tb) == 0;
  };
  // A fixed seed makes every run try the same numbers.
  QRandomGenerator random(2126);
  int disagreements = 0;
  for (int i = 0; i < 200000; ++i) {
    // The leading digits lie in [99999999, 999999999]; odd i adds exactly 0.5, the halfway point
    // between two 9-digit numbers, and even i adds a random fraction.
    const double digits =
        random.bounded(99999999, 1000000000) + (i % 2 ? 0.5 : random.generateDouble());
    // Powers from 10^-48 to 10^31 on these digits span about 1e-40 to 1e40, and every third value
    // is negative.
    const double a = digits * std::pow(10.0, random.bounded(-48, 32)) * (i % 3 ? 1 : -1);
    double b = a;
    // b moves 1 to 39 ulps from a, up for i % 4 below 2 and down otherwise.
    for (int ulps = random.bounded(1, 40); ulps > 0; --ulps)
      b = std::nextafter(b, i % 4 < 2 ? HUGE_VAL : -HUGE_VAL);
    // Every fifth pair instead differs by a relative amount of up to ±2e-9, close to the 9-digit
    // boundary.
    if (i % 5 == 0)
      b = a * (1 + (random.generateDouble() - 0.5) * 4e-9);
    // All disagreements are counted, but only the first four are printed.
    if (AgreeTo9Digits(a, b) != printedAlike(a, b) && ++disagreements < 5)
      qWarning("%.17g and %.17g", a, b);
  }
  // Around the powers of ten, where the digits roll over to one more place.
  for (int power = -40; power <= 40; ++power)
    for (const double digits :
         {999999999.5, 999999999.4999, 999999999.9, 1000000000.0, 99999999.95}) {
      // Values just below, at and around 999999999.5 × 10^power, where printing to 9 digits rolls
      // over to one more digit.
      const double a = digits * std::pow(10.0, power);
      // Each value is compared with its two ulp neighbours, with 10^(power + 9), and with a value
      // ±3e-9 away in relative terms.
      for (const double b : {std::nextafter(a, 0.0), std::nextafter(a, HUGE_VAL),
                             std::pow(10.0, power + 9), a * (1 + 3e-9), a * (1 - 3e-9)})
        if (AgreeTo9Digits(a, b) != printedAlike(a, b) && ++disagreements < 5)
          qWarning("%.17g and %.17g", a, b);
    }
  // Any difference between AgreeTo9Digits and the printed text fails the test.
  QCOMPARE(disagreements, 0);
}

void TestZones::mapMarks_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("transpose");
  QTest::addColumn<double>("step");
  QTest::addColumn<double>("stepAcross");
  QTest::addColumn<QStringList>("picture");  // line 0 first; line 3 repeats line 0

  // A map of 4 columns and 3 lines, all 5 mT but one count of 9 at column 1,
  // line 1 (count 4 not transposed, count 5 transposed); the limit is K 3.
  // Across the runs the nodes lie 10 mm apart, so only the steps along the
  // runs reach it: the direction of the runs decides which neighbours mark.
  const QStringList peakAt4 =
      cellsOf("5,00 5,00 5,00 5,00 9,00 5,00 5,00 5,00 5,00 5,00 5,00 5,00");
  const QStringList peakAt5 =
      cellsOf("5,00 5,00 5,00 5,00 5,00 9,00 5,00 5,00 5,00 5,00 5,00 5,00");
  const QStringList column = {".#...", ".#...", ".#...", ".#..."};
  const QStringList line = {".....", "###.#", ".....", "....."};
  QTest::newRow("runs along a column, step along them")
      << peakAt4 << false << 1.0 << 10.0 << column;
  QTest::newRow("runs along a column, step_across across them")
      << peakAt4 << false << 10.0 << 1.0 << line;
  QTest::newRow("transposed: runs along a line") << peakAt5 << true << 1.0 << 10.0 << line;
  QTest::newRow("transposed, step_across between lines")
      << peakAt5 << true << 10.0 << 1.0 << column;
  // Columns of 5; 6,5; 8; 9,5 around a pipe: only the step from the last column
  // back to the first one (the closing column) is sharp.
  QTest::newRow("a circumference joins up")
      << cellsOf("5,00 5,00 5,00 6,50 6,50 6,50 8,00 8,00 8,00 9,50 9,50 9,50") << false << 10.0
      << 1.0 << QStringList{"#..##", "#..##", "#..##", "#..##"};
  // Count 4 is a separator: the 9 beside the hole is marked only by its own
  // neighbours, never by the hole.
  QTest::newRow("holes are left out")
      << cellsOf("5,00 5,00 5,00 5,00 | 9,00 5,00 5,00 5,00 5,00 5,00 5,00") << false << 1.0 << 10.0
      << QStringList{".#...", ". ...", ".#...", ".#..."};
  QTest::newRow("a smooth map has no marks")
      << cellsOf("5,00 5,50 6,00 6,50 7,00 7,50 8,00 8,50 9,00 9,50 10,00 10,50") << false << 1.0
      << 2.0 << QStringList{".....", ".....", ".....", "....."};
}

void TestZones::mapMarks()
{
  QFETCH(QStringList, cells);
  QFETCH(bool, transpose);
  QFETCH(double, step);
  QFETCH(double, stepAcross);
  // Every row is a 4 by 3 map of its 12 cells.
  const MapSeries map = mapOf(cells, 4, 3, transpose);
  // The limit is fixed at K 3 for all rows.
  const QVector<bool> marks = MapGradientMarks(map, transpose, step, stepAcross, 3.0);
  // marksPicture reads the marks by index, so their count must cover the whole closed grid.
  QCOMPARE(marks.size(), qsizetype{map.closedColumns()} * map.closedLines());
  QTEST(marksPicture(map, marks), "picture");
}

void TestZones::mapMarksNeedAGradientLimit()
{
  // With no gradient limit the result is empty, not a grid of false marks.
  const MapSeries map = mapOf(cellsOf("1,00 9,00 1,00 9,00"), 2, 2, false);
  QVERIFY(MapGradientMarks(map, false, 1.0, 1.0, std::nullopt).isEmpty());
  // Through the analysis: the map's marks in stress mode use the MPa limit.
  MeasurementGrid grid;
  fillGrid(grid, cellsOf("1,00 9,00 1,00 9,00"));
  MeasurementOptions o;
  o.view = ViewKind::ContourCustom;
  o.grid = {2, 2, 1, 1};
  o.stress = true;
  o.law = hundredPerMilliTesla();
  // The counts become 0 and 800 MPa, so only the MPa limit decides here.
  o.zones.mT.gradient = 1.0;  // every step in mT would reach it
  o.zones.MPa.gradient = 900.0;
  // 900 lies above every K of the map in MPa, so nothing is marked.
  const MeasurementAnalysis below = AnalyseMeasurements(grid, o);
  QCOMPARE(marksPicture(below.map, below.mapMarks), QStringList({"...", "...", "..."}));
  o.zones.MPa.gradient = 800.0;
  // At 800 every node has a neighbour whose K reaches the limit exactly, so the whole closed 3 by
  // 3 grid is marked.
  const MeasurementAnalysis reached = AnalyseMeasurements(grid, o);
  QCOMPARE(marksPicture(reached.map, reached.mapMarks), QStringList({"###", "###", "###"}));
}

// Builds main without creating an application object.
QTEST_APPLESS_MAIN(TestZones)
#include "test_zones.moc"
