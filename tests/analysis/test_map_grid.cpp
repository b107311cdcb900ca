#include "analysis/map_grid.h"
#include "analysis/test_statistics_grid.h"
#include "analysis/trend.h"
#include "analysis/zones.h"
#include "common/formats.h"

#include <QtTest>

#include <cmath>

namespace {

// Br cells whose value names the count: "k" for count k, "" for a separator.
QStringList numbered(const QList<int>& values)
{
  QStringList cells;
  for (int v : values)
    cells << (v < 0 ? QString() : QString::number(v) + QStringLiteral(",00"));
  return cells;
}

QList<int> upTo(int n)
{
  QList<int> v;
  for (int i = 0; i < n; ++i)
    v << i;
  return v;
}

// The closed grid line by line, as "v;v;;v" (empty for a hole).
QStringList closedText(const MapSeries& map)
{
  QStringList lines;
  for (int z = 0; z < map.closedLines(); ++z) {
    QStringList fields;
    for (int x = 0; x < map.closedColumns(); ++x)
      fields << (map.hasValue(x, z) ? QString::number(map.at(x, z)) : QString());
    lines << fields.join(u';');
  }
  return lines;
}

MapSeries build(const QStringList& cells, int columns, int lines, bool transpose = false,
                bool trend = false, bool stress = false, bool byRecord = false)
{
  MeasurementGrid grid;
  fillGrid(grid, cells);
  MapOptions o;
  o.size = {columns, lines};
  o.transpose = transpose;
  o.removeTrend = trend;
  o.stressMode = stress;
  o.stress = hundredPerMilliTesla();
  o.byRecord = byRecord;
  return ComputeMapSeries(grid, o);
}

MapSeries byRecord(const QStringList& cells, int columns, int lines, bool transpose,
                   bool trend = false)
{
  return build(cells, columns, lines, transpose, trend, false, true);
}

// Records of the given lengths, separated; count i of record j (from 1) reads
// j * 100 + i, so a value tells where it came from.
QList<int> records(const QList<int>& lengths)
{
  QList<int> v;
  for (int j = 0; j < lengths.size(); ++j) {
    if (j > 0)
      v << -1;
    for (int i = 0; i < lengths[j]; ++i)
      v << (j + 1) * 100 + i;
  }
  return v;
}

}  // namespace

class TestMapGrid : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void placement_data();
  void placement();
  void pipeMaps();
  void nodeOrder();
  void trend_data();
  void trend();
  void fullLineTrendAsRecord();
  void trendAlongTransposedLines();
  void range_data();
  void range();
  void levelColours();
  void label_data();
  void label();
  void viewSizes();
  void byRecordPlacement_data();
  void byRecordPlacement();
  void pipeByRecord();
  void byRecordTrendPerLine();
  void leftOutText_data();
  void leftOutText();
  void marksFollowTheRecords();
};

void TestMapGrid::placement_data()
{
  QTest::addColumn<QList<int>>("counts");  // -1 is a separator
  QTest::addColumn<bool>("transpose");
  QTest::addColumn<QStringList>("closed");  // 3 lines of 4 columns, closed to 4 x 5

  QTest::newRow("runs of 3 down the columns, closed on both sides")
      << upTo(12) << false << QStringList{"0;3;6;9;0", "1;4;7;10;1", "2;5;8;11;2", "0;3;6;9;0"};
  QTest::newRow("transposed: runs of 4 along the lines")
      << upTo(12) << true << QStringList{"0;1;2;3;0", "4;5;6;7;4", "8;9;10;11;8", "0;1;2;3;0"};
  QTest::newRow("counts beyond C x R are not shown")
      << (upTo(12) << 50 << 60) << false
      << QStringList{"0;3;6;9;0", "1;4;7;10;1", "2;5;8;11;2", "0;3;6;9;0"};
  QTest::newRow("an empty last run: no closing column and no corner")
      << upTo(8) << false << QStringList{"0;3;6;;", "1;4;7;;", "2;5;;;", "0;3;6;;"};
  QTest::newRow("a hole at place 0: closing points taken by position")
      << (QList<int>{-1} << upTo(12).mid(1)) << false
      << QStringList{";3;6;9;", "1;4;7;10;1", "2;5;8;11;2", ";3;6;9;"};
  QTest::newRow("separators take their places and shift the records")
      << QList<int>{0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9} << true
      << QStringList{"0;1;2;3;0", ";4;5;6;", "7;;8;9;7", "0;1;2;3;0"};
  QTest::newRow("no counts: every place a hole")
      << QList<int>{-1, -1} << false << QStringList{";;;;", ";;;;", ";;;;", ";;;;"};
}

void TestMapGrid::placement()
{
  QFETCH(QList<int>, counts);
  QFETCH(bool, transpose);
  QFETCH(QStringList, closed);
  const MapSeries map = build(numbered(counts), 4, 3, transpose);
  QCOMPARE(closedText(map), closed);
  // Both series hold one point for every value of the closed grid, no more.
  qsizetype values = 0;
  for (const QString& line : closed)
    for (const QString& field : line.split(u';'))
      values += field.isEmpty() ? 0 : 1;
  QCOMPARE(map.nodes.size(), values);
  QCOMPARE(map.empty, values == 0);
}

void TestMapGrid::pipeMaps()
{
  // The pipe maps of 12 positions around 3 cross-sections.
  const MapSeries plain = build(numbered(upTo(36)), 12, 3);
  QCOMPARE(plain.at(1, 1), 4.0);
  for (int x = 0; x <= 12; ++x)
    QCOMPARE(plain.at(x, 3), plain.at(x, 0));
  for (int z = 0; z <= 3; ++z)
    QCOMPARE(plain.at(12, z), plain.at(0, z));

  const MapSeries transposed = build(numbered(upTo(36)), 12, 3, true);
  QCOMPARE(transposed.at(4, 0), 4.0);
  QCOMPARE(transposed.at(1, 1), 13.0);

  const MapSeries short30 = build(numbered(upTo(30)), 12, 3);
  for (int z = 0; z <= 3; ++z) {
    QVERIFY(!short30.hasValue(10, z));
    QVERIFY(!short30.hasValue(11, z));
    QVERIFY(!short30.hasValue(12, z));
  }
  for (int x = 0; x < 10; ++x)
    QCOMPARE(short30.at(x, 3), short30.at(x, 0));
}

void TestMapGrid::nodeOrder()
{
  // Each run, then its closing point, then the closing run and the corner: the
  // order the data export writes. Place 0 is a hole, so run 0 has no closing point.
  const MapSeries map = build(numbered({-1, 1, 2, 3}), 2, 2);
  QList<QList<double>> order;
  for (const MapNode& n : map.nodes)
    order << QList<double>{double(n.x), double(n.z), n.y};
  const QList<QList<double>> expected{{0, 1, 1}, {1, 0, 2}, {1, 1, 3}, {1, 2, 2}, {2, 1, 1}};
  QCOMPARE(order, expected);
}

void TestMapGrid::trend_data()
{
  QTest::addColumn<QStringList>("cells");  // one map line of 6 places down column 0
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QList<double>>("line");  // places 0..5, NaN for a hole

  const double H = std::nan("");
  QTest::newRow("a full ramp detrends to its mean")
      << QStringList{"1,00", "2,00", "3,00", "4,00", "5,00", "6,00"} << false
      << QList<double>{3.5, 3.5, 3.5, 3.5, 3.5, 3.5};
  QTest::newRow("a cubic with a separator: fitted over its counts only")
      << QStringList{"1,00", "8,00", "27,00", "", "125,00", "216,00"} << false
      << QList<double>{75.4, 75.4, 75.4, H, 75.4, 75.4};
  QTest::newRow("a line running past the end of the data")
      << QStringList{"2,00", "4,00", "6,00", "8,00"} << false << QList<double>{5, 5, 5, 5, H, H};
  QTest::newRow("three counts stay as they are")
      << QStringList{"1,00", "", "5,00", "", "2,00"} << false << QList<double>{1, H, 5, H, 2, H};
  QTest::newRow("detrended in mT, then converted")
      << QStringList{"1,00", "2,00", "3,00", "4,00", "5,00", "6,00"} << true
      << QList<double>{250, 250, 250, 250, 250, 250};
}

void TestMapGrid::trend()
{
  QFETCH(QStringList, cells);
  QFETCH(bool, stress);
  QFETCH(QList<double>, line);
  const MapSeries map = build(cells, 2, 6, false, true, stress);
  for (int z = 0; z < 6; ++z) {
    const QByteArray where = "place " + QByteArray::number(z);
    QVERIFY2(map.hasValue(0, z) == !std::isnan(line[z]), where);
    if (map.hasValue(0, z))
      QVERIFY2(std::fabs(map.at(0, z) - line[z]) < 1e-9,
               where + " is " + QByteArray::number(map.at(0, z), 'g', 17));
  }
}

void TestMapGrid::fullLineTrendAsRecord()
{
  // A full map line gives exactly what the record fit gives for the same rows.
  const QStringList cells{"3,17", "4,02", "5,55", "2,10", "7,35", "6,66", "1,01", "9,99"};
  MeasurementGrid grid;
  fillGrid(grid, cells);
  double mean = 0.0;
  const TrendCoefficients t = FitRecordTrend(grid, 2, 9, &mean);
  const MapSeries map = build(cells, 2, 8, false, true);
  for (int i = 0; i < 8; ++i) {
    double v = 0.0;
    QVERIFY(numfmt::readReal(cells[i], &v));
    QCOMPARE(map.at(0, i), t.detrended(v, i + 1, mean));
  }
}

void TestMapGrid::trendAlongTransposedLines()
{
  // Transposed, a map line is a run of C counts along a line: each is fitted on
  // its own, and the trend of one does not leak into the next.
  const MapSeries map =
      build({"1,00", "2,00", "3,00", "4,00", "5,00", "1,00", "8,00", "27,00", "64,00", "125,00"}, 5,
            2, true, true);
  for (int x = 0; x <= 5; ++x) {
    QVERIFY(std::fabs(map.at(x, 0) - 3.0) < 1e-9);
    QVERIFY(std::fabs(map.at(x, 1) - 45.0) < 1e-9);
    QVERIFY(std::fabs(map.at(x, 2) - 3.0) < 1e-9);
  }
}

void TestMapGrid::range_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<double>("level0");
  QTest::addColumn<double>("level9");
  QTest::addColumn<double>("axisMin");
  QTest::addColumn<double>("axisMax");

  QTest::newRow("values across the scale")
      << QStringList{"00,00", "20,00"} << false << 0.0 << 20.0 << 1.0 << 19.0 << -10.0 << 30.0;
  QTest::newRow("values above 20 mT")
      << QStringList{"30,00", "40,00"} << false << 30.0 << 40.0 << 30.5 << 39.5 << 25.0 << 45.0;
  QTest::newRow("a descending sequence keeps its maximum")
      << QStringList{"09,00", "07,00", "05,00", "03,00"} << false << 3.0 << 9.0 << 3.3 << 8.7 << 0.0
      << 12.0;
  QTest::newRow("negative stresses") << QStringList{"00,50", "03,00"} << true << -50.0 << 200.0
                                     << -37.5 << 187.5 << -175.0 << 325.0;
  QTest::newRow("all counts equal: every bound that value, the axis that value rounded")
      << QStringList{"07,50", "07,50", "07,50"} << false << 7.5 << 7.5 << 7.5 << 7.5 << 8.0 << 8.0;
  QTest::newRow("no value: 0..20 mT")
      << QStringList{"", ""} << false << 0.0 << 20.0 << 1.0 << 19.0 << -10.0 << 30.0;
  QTest::newRow("no value: 0..1000 MPa")
      << QStringList{""} << true << 0.0 << 1000.0 << 50.0 << 950.0 << -500.0 << 1500.0;
}

void TestMapGrid::range()
{
  QFETCH(QStringList, cells);
  QFETCH(bool, stress);
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(double, level0);
  QFETCH(double, level9);
  QFETCH(double, axisMin);
  QFETCH(double, axisMax);
  const MapSeries map = build(cells, 2, 2, false, false, stress);
  QCOMPARE(map.values.min, min);
  QCOMPARE(map.values.max, max);
  QVERIFY(std::fabs(map.levels[0].upper - level0) < 1e-9);
  QVERIFY(std::fabs(map.levels[9].upper - level9) < 1e-9);
  for (size_t i = 1; i < ContourLevelCount; ++i)
    QVERIFY(map.levels[i].upper >= map.levels[i - 1].upper);
  QCOMPARE(map.surfaceAxis.min, axisMin);
  QCOMPARE(map.surfaceAxis.max, axisMax);
}

void TestMapGrid::levelColours()
{
  const MapSeries map = build(numbered(upTo(12)), 4, 3);
  const unsigned expected[] = {MapBlue,  MapBlue,  MapBlack, MapBlack, MapBlack,
                               MapBlack, MapBlack, MapBlack, MapRed,   MapRed};
  for (size_t i = 0; i < ContourLevelCount; ++i)
    QCOMPARE(map.levels[i].color, expected[i]);
  QCOMPARE(map.levels[0].label, QStringLiteral("0,55"));
  QCOMPARE(map.levels[9].label, QStringLiteral("10,45"));
}

void TestMapGrid::label_data()
{
  QTest::addColumn<double>("bound");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QString>("text");

  QTest::newRow("MPa to the whole number") << 251.6 << true << "252";
  QTest::newRow("MPa half to even") << 250.5 << true << "250";
  QTest::newRow("mT to hundredths") << 1.2345 << false << "1,23";
  QTest::newRow("mT whole value") << 7.0 << false << "7";
  QTest::newRow("a small negative bound reads 0") << -0.001 << false << "0";
  QTest::newRow("not a number keeps the text before") << std::nan("") << false << "prev";
  QTest::newRow("a bound past the integers is still written") << 1e300 << true << "1E300";
}

void TestMapGrid::label()
{
  QFETCH(double, bound);
  QFETCH(bool, stress);
  QFETCH(QString, text);
  QCOMPARE(ContourLevelLabel(bound, stress, QStringLiteral("prev")), text);
}

void TestMapGrid::viewSizes()
{
  const QList<std::pair<int, int>> expected{{1, 1},  {1, 1},  {12, 3}, {12, 6},
                                            {12, 3}, {12, 6}, {17, 5}, {17, 5}};
  for (int page = 1; page <= 8; ++page) {
    const MapSize s = MapSizeOfView(page, 17, 5);
    QCOMPARE(std::make_pair(s.columns, s.lines), expected[page - 1]);
  }
}

void TestMapGrid::byRecordPlacement_data()
{
  // 3 lines of 4 columns, closed to 4 x 5; -1 is a separator.
  QTest::addColumn<QList<int>>("counts");
  QTest::addColumn<bool>("transpose");
  QTest::addColumn<QStringList>("closed");
  QTest::addColumn<QList<int>>("leftOut");  // past the last run, past a run's end, records

  QTest::newRow("transposed: record j on line j - 1, separators take no place")
      << QList<int>{0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11} << true
      << QStringList{"0;1;2;3;0", "4;5;6;7;4", "8;9;10;11;8", "0;1;2;3;0"} << QList<int>{0, 0, 3};
  QTest::newRow("not transposed: record j down column j - 1")
      << QList<int>{0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11} << false
      << QStringList{"0;3;6;9;0", "1;4;7;10;1", "2;5;8;11;2", "0;3;6;9;0"} << QList<int>{0, 0, 4};
  QTest::newRow("a long record is cut at the edge; the next starts its own line")
      << QList<int>{0, 1, 2, 3, 4, 5, -1, 6, 7, -1, 8, 9, 10, 11} << true
      << QStringList{"0;1;2;3;0", "6;7;;;6", "8;9;10;11;8", "0;1;2;3;0"} << QList<int>{0, 2, 3};
  QTest::newRow("records past the last line are left out and counted")
      << QList<int>{0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8} << true
      << QStringList{"0;1;;;0", "2;3;;;2", "4;5;;;4", "0;1;;;0"} << QList<int>{3, 0, 5};
  QTest::newRow("a short last line closes only as far as it reaches")
      << QList<int>{0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8} << true
      << QStringList{"0;1;2;3;0", "4;5;6;7;4", "8;;;;8", "0;;;;0"} << QList<int>{0, 0, 3};
  QTest::newRow("fewer records than lines: no closing line, as a plain map past its data")
      << QList<int>{0, 1, 2, 3, -1, 4, 5} << true
      << QStringList{"0;1;2;3;0", "4;5;;;4", ";;;;", ";;;;"} << QList<int>{0, 0, 2};
  QTest::newRow("an empty record keeps its line empty")
      << QList<int>{0, 1, 2, 3, -1, -1, 4, 5, 6, 7} << true
      << QStringList{"0;1;2;3;0", ";;;;", "4;5;6;7;4", "0;1;2;3;0"} << QList<int>{0, 0, 3};
}

void TestMapGrid::byRecordPlacement()
{
  QFETCH(QList<int>, counts);
  QFETCH(bool, transpose);
  QFETCH(QStringList, closed);
  QFETCH(QList<int>, leftOut);
  const MapSeries map = byRecord(numbered(counts), 4, 3, transpose);
  QCOMPARE(closedText(map), closed);
  qsizetype values = 0;
  for (const QString& line : closed)
    for (const QString& field : line.split(u';'))
      values += field.isEmpty() ? 0 : 1;
  QCOMPARE(map.nodes.size(), values);
  QCOMPARE((QList<int>{map.leftOut.pastLastRun, map.leftOut.pastRunEnd, map.leftOut.records}),
           leftOut);
}

void TestMapGrid::pipeByRecord()
{
  // A pipe measured the natural way: 3 cross-sections of 12 positions, one
  // record each. Along the lines (3 x 12, transposed) or down the columns (12
  // lines of 3 columns), count i of record j lands at place i of run j - 1.
  const QStringList cells = numbered(records({12, 12, 12}));
  for (const bool transpose : {true, false}) {
    const int columns = transpose ? 12 : 3;
    const int lines = transpose ? 3 : 12;
    const MapSeries map = byRecord(cells, columns, lines, transpose);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i <= 12; ++i) {
        const int x = transpose ? i : j;
        const int z = transpose ? j : i;
        const double expected = (j + 1) * 100 + i % 12;  // place 12 closes the run
        QVERIFY2(map.at(x, z) == expected,
                 qPrintable(QStringLiteral("transpose %1, record %2, place %3 holds %4")
                                .arg(transpose)
                                .arg(j + 1)
                                .arg(i)
                                .arg(map.at(x, z))));
      }
    for (int i = 0; i <= 12; ++i)  // the closing run repeats record 1
      QCOMPARE(transpose ? map.at(i, 3) : map.at(3, i), 100.0 + i % 12);
    QCOMPARE(map.leftOut.total(), 0);
  }
  // The plain pattern shifts the second record by one place: the false band.
  const MapSeries plain = build(cells, 12, 3, true);
  QVERIFY(!plain.hasValue(0, 1));
  QCOMPARE(plain.at(1, 1), 200.0);
}

void TestMapGrid::byRecordTrendPerLine()
{
  // Each line is fitted over its own counts at their places: a record that
  // fits its line as the record's own fit, one cut at the edge over the counts
  // on the line, never a fit across the separator.
  const QStringList cells{"3,17", "4,02", "5,55", "2,10", "7,35", "",     "1,01",
                          "9,99", "6,66", "2,22", "8,88", "4,44", "3,33", "7,77"};
  MeasurementGrid grid;
  fillGrid(grid, cells);
  const MapSeries map = byRecord(cells, 8, 2, true, true);
  struct Line {
    int z, firstRow, lastRow;
  };
  for (const Line& line : {Line{0, 2, 6}, Line{1, 8, 15}}) {
    double mean = 0.0;
    const TrendCoefficients t = FitRecordTrend(grid, line.firstRow, line.lastRow, &mean);
    for (int row = line.firstRow; row <= line.lastRow; ++row) {
      double v = 0.0;
      QVERIFY(grid.brValue(row, &v));
      const double expected = t.detrended(v, row - line.firstRow + 1, mean);
      const double got = map.at(row - line.firstRow, line.z);
      QVERIFY2(std::fabs(got - expected) < 1e-9,
               qPrintable(QStringLiteral("row %1: %2, not %3").arg(row).arg(got).arg(expected)));
    }
  }
  // The long record's last count lies past the line's 8 places, out of its fit.
  QCOMPARE(map.leftOut.pastRunEnd, 0);
  const MapSeries cut = byRecord(cells + QStringList{"9,00"}, 8, 2, true, true);
  QCOMPARE(cut.leftOut.pastRunEnd, 1);
  for (int x = 0; x < 8; ++x)
    QCOMPARE(cut.at(x, 1), map.at(x, 1));
}

void TestMapGrid::leftOutText_data()
{
  QTest::addColumn<QList<int>>("lengths");
  QTest::addColumn<bool>("transpose");
  QTest::addColumn<QString>("text");  // of a map of 3 lines of 4 columns

  QTest::newRow("every count shown") << QList<int>{4, 4, 4} << true << QString();
  QTest::newRow("records past the last line")
      << QList<int>{4, 4, 4, 4, 2} << true
      << "6 counts are not shown: the map has 3 lines for 5 records";
  QTest::newRow("one count past a column's end")
      << QList<int>{3, 4} << false << "1 count is not shown: a column holds 3 counts";
  QTest::newRow("both")
      << QList<int>{5, 4, 4, 1} << true
      << "2 counts are not shown: the map has 3 lines for 4 records, and a line holds 4 counts";
}

void TestMapGrid::leftOutText()
{
  QFETCH(QList<int>, lengths);
  QFETCH(bool, transpose);
  QFETCH(QString, text);
  const MapSeries map = byRecord(numbered(records(lengths)), 4, 3, transpose);
  QCOMPARE(MapLeftOutText(map, transpose), text);
  // The plain pattern tells nothing, as it never did.
  QCOMPARE(MapLeftOutText(build(numbered(records(lengths)), 4, 3, transpose), transpose),
           QString());
}

void TestMapGrid::marksFollowTheRecords()
{
  // Record 2 jumps by 10 between its second and third counts; runs are 1 mm
  // apart along a line and 100 mm across, so only steps along line 1 reach
  // the limit: the jump, and the closing step back to place 0, which marks
  // place 0 too (the closing node is the count of place 0).
  const QStringList cells = numbered({0, 0, 0, 0, -1, 0, 0, 10, 10, -1, 0, 0, 0, 0});
  const MapSeries map = byRecord(cells, 4, 3, true);
  const QVector<bool> marks = MapGradientMarks(map, true, 1.0, 100.0, 5.0);
  QStringList marked;
  for (int z = 0; z < map.closedLines(); ++z)
    for (int x = 0; x < map.closedColumns(); ++x)
      if (marks[z * map.closedColumns() + x])
        marked << QStringLiteral("%1,%2").arg(x).arg(z);
  QCOMPARE(marked, (QStringList{"0,1", "1,1", "2,1", "3,1", "4,1"}));
}

QTEST_APPLESS_MAIN(TestMapGrid)
#include "test_map_grid.moc"
