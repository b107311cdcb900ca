#include "analysis/measurement_analysis.h"
#include "analysis/test_statistics_grid.h"

#include <QtTest>

#include <cmath>
#include <optional>

namespace {

// Two records: 2, 4 | 6, 10 (grid rows 2, 3, separator at row 4, rows 5, 6).
QStringList twoRecords()
{
  return {QStringLiteral("2,00"), QStringLiteral("4,00"), QString(), QStringLiteral("6,00"),
          QStringLiteral("10,00")};
}

// One record of four counts: a cubic passes through all of them, so with the
// trend removed every count stands at their mean, 3.75.
QStringList fourCounts()
{
  return {QStringLiteral("1,00"), QStringLiteral("2,00"), QStringLiteral("4,00"),
          QStringLiteral("8,00")};
}

struct Polar {
  QVector<double> angles;
  QVector<double> radii;
  double mean = 0.0;
};

struct MapFigures {
  QVector<double> at;  // (0,0), (1,0), (0,1), (1,1) of a 2 x 2 map; NaN for a hole
  double firstLevel = 0.0;
  double lastLevel = 0.0;
  QString firstLabel;
  ValueRange axis;
};

struct AnalysisCase {
  QStringList cells;
  MeasurementOptions options;
  int record = 1;
  RangeStatistics whole;  // min, max, mean of the file, in mT
  int records = 0;
  Polar circular;
  // With "Arrange by record": the record's range text, value axis and points.
  QString range;
  ValueRange recordAxis;
  Polar recordPolar;
  std::optional<MapFigures> map;
};

MeasurementOptions options(bool trend, bool stress, bool transpose, bool byRecord)
{
  MeasurementOptions o;
  o.removeTrend = trend;
  o.stress = stress;
  o.law = hundredPerMilliTesla();  // S = (Br - 1) * 100
  o.transpose = transpose;
  o.arrangeByRecord = byRecord;
  o.view = ViewKind::ContourCustom;
  o.grid = {2, 2, 1, 1};
  return o;
}

void comparePolar(const QVector<PolarPoint>& values, const QVector<PolarPoint>& means,
                  const Polar& expected)
{
  QCOMPARE(values.size(), expected.angles.size());
  QCOMPARE(means.size(), expected.angles.size());
  for (int i = 0; i < values.size(); ++i) {
    QCOMPARE(values[i].angle, expected.angles[i]);
    QVERIFY2(qAbs(values[i].radius - expected.radii[i]) < 1e-9,
             qPrintable(QString::number(values[i].radius)));
    QVERIFY(qAbs(means[i].radius - expected.mean) < 1e-9);
  }
}

}  // namespace

Q_DECLARE_METATYPE(AnalysisCase)

class TestMeasurementAnalysis : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void figures_data();
  void figures();
  void mapFollowsTheView_data();
  void mapFollowsTheView();
  void recordTakesTheLineLastComputed();
  void emptySelectionShowsZeros();
};

void TestMeasurementAnalysis::figures_data()
{
  QTest::addColumn<AnalysisCase>("c");
  const double nan = std::nan("");
  const ValueRange scale{0.0, 20.0};

  // The file's mean circle is the last record's mean (6 and 10: 8).
  QTest::newRow("mT, record 2") << AnalysisCase{
      twoRecords(),
      options(false, false, false, true),
      2,
      {2.0, 10.0, 5.5, 2, 4},
      2,
      {{0, 72, 216, 288}, {2, 4, 6, 10}, 8.0},
      QStringLiteral("Range [4..5]  L=2"),
      {5.0, 11.0},
      {{0, 180}, {6, 10}, 8.0},
      MapFigures{{2, nan, 4, 6}, 2.2, 5.8, QStringLiteral("2,2"), {0.0, 8.0}}};
  // The figures stay in mT; the charts and the map are in MPa.
  QTest::newRow("MPa, record 2") << AnalysisCase{
      twoRecords(),
      options(false, true, false, true),
      2,
      {2.0, 10.0, 5.5, 2, 4},
      2,
      {{0, 72, 216, 288}, {100, 300, 500, 900}, 700.0},
      QStringLiteral("Range [4..5]  L=2"),
      {400.0, 1000.0},
      {{0, 180}, {500, 900}, 700.0},
      MapFigures{{100, nan, 300, 500}, 120.0, 480.0, QStringLiteral("120"), {-100.0, 700.0}}};
  // The record shown is the first; the separator ends it.
  QTest::newRow("mT, record 1") << AnalysisCase{twoRecords(),
                                                options(false, false, false, true),
                                                1,
                                                {2.0, 10.0, 5.5, 2, 4},
                                                2,
                                                {{0, 72, 216, 288}, {2, 4, 6, 10}, 8.0},
                                                QStringLiteral("Range [1..2]  L=2"),
                                                {1.0, 5.0},
                                                {{0, 180}, {2, 4}, 3.0},
                                                std::nullopt};
  QTest::newRow("trend removed") << AnalysisCase{
      fourCounts(),
      options(true, false, false, true),
      1,
      {1.0, 8.0, 3.75, 1, 4},
      1,
      {{0, 90, 180, 270}, {3.75, 3.75, 3.75, 3.75}, 3.75},
      QStringLiteral("Range [1..4]  L=4"),
      {0.0, 9.0},
      {{0, 90, 180, 270}, {3.75, 3.75, 3.75, 3.75}, 3.75},
      std::nullopt};
  // Down the columns: 1, 2 | 4, 8; transposed, along the lines: 1, 2 / 4, 8.
  QTest::newRow("map by columns") << AnalysisCase{
      fourCounts(),
      options(false, false, false, false),
      1,
      {1.0, 8.0, 3.75, 1, 4},
      1,
      {{0, 90, 180, 270}, {1, 2, 4, 8}, 3.75},
      QString(),
      scale,
      {},
      MapFigures{{1, 4, 2, 8}, 1.35, 7.65, QStringLiteral("1,35"), {-2.0, 12.0}}};
  QTest::newRow("map transposed") << AnalysisCase{
      fourCounts(),
      options(false, false, true, false),
      1,
      {1.0, 8.0, 3.75, 1, 4},
      1,
      {{0, 90, 180, 270}, {1, 2, 4, 8}, 3.75},
      QString(),
      scale,
      {},
      MapFigures{{1, 2, 4, 8}, 1.35, 7.65, QStringLiteral("1,35"), {-2.0, 12.0}}};
}

void TestMeasurementAnalysis::figures()
{
  QFETCH(AnalysisCase, c);
  MeasurementGrid grid;
  fillGrid(grid, c.cells);
  AnalysisRequest request;
  request.record = c.record;
  const MeasurementAnalysis a = AnalyseMeasurements(grid, c.options, request);

  QCOMPARE(a.records, c.records);
  QCOMPARE(a.statistics.min, c.whole.min);
  QCOMPARE(a.statistics.max, c.whole.max);
  QCOMPARE(a.statistics.mean, c.whole.mean);
  QCOMPARE(a.statistics.counts, c.whole.counts);
  QCOMPARE(a.statistics.records, c.records);

  QCOMPARE(a.circular.shownRowCount, c.cells.size());
  QVERIFY(qAbs(a.circular.meanRadius - c.circular.mean) < 1e-9);
  comparePolar(a.circular.values, a.circular.means, c.circular);

  QCOMPARE(a.record.has_value(), c.options.arrangeByRecord);
  if (a.record) {
    QCOMPARE(a.record->panel23, c.range);
    QCOMPARE(a.record->leftAxis.min, c.recordAxis.min);
    QCOMPARE(a.record->leftAxis.max, c.recordAxis.max);
    comparePolar(a.record->values, a.record->means, c.recordPolar);
    // The label shows the record's figures while one is shown.
    QCOMPARE(&a.shownStatistics(), &a.record->stats);
    QCOMPARE(a.currentMean(), a.record->stats.mean);
  } else {
    QCOMPARE(&a.shownStatistics(), &a.statistics);
  }

  if (!c.map)
    return;
  QCOMPARE(a.map.size.columns, 2);
  QCOMPARE(a.map.size.lines, 2);
  const int places[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double v = a.map.at(places[i][0], places[i][1]);
    if (std::isnan(c.map->at[i]))
      QVERIFY(std::isnan(v));
    else
      QCOMPARE(v, c.map->at[i]);
  }
  QVERIFY(qAbs(a.map.levels.front().upper - c.map->firstLevel) < 1e-9);
  QVERIFY(qAbs(a.map.levels.back().upper - c.map->lastLevel) < 1e-9);
  QCOMPARE(a.map.levels.front().label, c.map->firstLabel);
  QCOMPARE(a.map.surfaceAxis.min, c.map->axis.min);
  QCOMPARE(a.map.surfaceAxis.max, c.map->axis.max);
  // The level lines are traced over this very map: the separator's hole leaves
  // no cell whole, so no line; a full map has its lines.
  const bool hole = std::isnan(c.map->at[1]);
  QCOMPARE(a.contours.pieces.isEmpty(), hole);
}

void TestMeasurementAnalysis::mapFollowsTheView_data()
{
  QTest::addColumn<ViewKind>("view");
  QTest::addColumn<int>("columns");
  QTest::addColumn<int>("lines");
  QTest::newRow("linear") << ViewKind::Linear << 1 << 1;
  QTest::newRow("circular") << ViewKind::Circular << 1 << 1;
  QTest::newRow("contour 3x12") << ViewKind::Contour3x12 << 12 << 3;
  QTest::newRow("surface 6x12") << ViewKind::Surface6x12 << 12 << 6;
  QTest::newRow("custom contour") << ViewKind::ContourCustom << 7 << 4;
  QTest::newRow("custom surface") << ViewKind::SurfaceCustom << 7 << 4;
}

void TestMeasurementAnalysis::mapFollowsTheView()
{
  QFETCH(ViewKind, view);
  QFETCH(int, columns);
  QFETCH(int, lines);
  MeasurementGrid grid;
  fillGrid(grid, fourCounts());
  MeasurementOptions o;
  o.view = view;
  o.grid = {7, 4, 3, 2};
  const MeasurementAnalysis a = AnalyseMeasurements(grid, o);
  QCOMPARE(a.map.size.columns, columns);
  QCOMPARE(a.map.size.lines, lines);
}

void TestMeasurementAnalysis::recordTakesTheLineLastComputed()
{
  // Only the record is asked for: it takes the line the last full analysis
  // computed (trend removed), and the other parts stay as they were.
  MeasurementGrid grid;
  fillGrid(grid, fourCounts());
  const MeasurementOptions o = options(true, false, false, true);
  AnalysisRequest firstPass;
  firstPass.parts = LinearPart | CircularPart;
  MeasurementAnalysis a = AnalyseMeasurements(grid, o, firstPass);
  QVERIFY(!a.record);
  QVERIFY(a.map.empty);
  AnalysisRequest record;
  record.parts = RecordPart;
  UpdateAnalysis(a, grid, o, record);
  QVERIFY(a.record);
  comparePolar(a.record->values, a.record->means,
               {{0, 90, 180, 270}, {3.75, 3.75, 3.75, 3.75}, 3.75});
  QCOMPARE(a.circular.values.size(), 4);
  // Without a line (nothing computed yet) the record shows the counts themselves.
  const MeasurementAnalysis bare = AnalyseMeasurements(grid, o, record);
  comparePolar(bare.record->values, bare.record->means, {{0, 90, 180, 270}, {1, 2, 4, 8}, 3.75});
  // "Arrange by record" off: no record, whatever the request.
  MeasurementOptions off = o;
  off.arrangeByRecord = false;
  UpdateAnalysis(a, grid, off, record);
  QVERIFY(!a.record);
}

void TestMeasurementAnalysis::emptySelectionShowsZeros()
{
  // A stretched selection of a separator alone: zeros, not the scale's 20 and 0,
  // in MPa too (the law would turn 0 mT into a stress).
  MeasurementGrid grid;
  fillGrid(grid, twoRecords());
  AnalysisRequest request;
  request.parts = StatisticsPart;
  request.statisticsFirstRow = 4;
  request.statisticsLastRow = 4;
  request.selection = true;
  const MeasurementAnalysis a =
      AnalyseMeasurements(grid, options(false, true, false, false), request);
  QCOMPARE(a.statistics.min, 0.0);
  QCOMPARE(a.statistics.max, 0.0);
  QCOMPARE(a.statisticsLabel.section(StatisticsLineBreak, 0, 0), QStringLiteral("S max =0,0 MPa "));
  request.selection = false;
  const MeasurementAnalysis whole = AnalyseMeasurements(grid, MeasurementOptions{}, request);
  QCOMPARE(whole.statistics.min, 20.0);
  QCOMPARE(whole.statistics.max, 0.0);
}

QTEST_APPLESS_MAIN(TestMeasurementAnalysis)
#include "test_measurement_analysis.moc"
