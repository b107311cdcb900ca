#include "analysis/comparison.h"
#include "analysis/test_statistics_grid.h"

#include <QtTest>

#include <cmath>

namespace {

// Rounding noise of the trend fit (1e-16) reads as 0, and -0 as 0.
double to9Digits(double v)
{
  return std::round(v * 1e9) / 1e9 + 0.0;
}

// A pair as "record;current count number;base row;delta" with the delta to 9
// significant digits, so a table row reads like the tool's output.
QStringList pairTexts(const Comparison& c)
{
  QStringList out;
  for (const ComparisonPair& p : c.pairs)
    out << QStringLiteral("%1;%2;%3;%4")
               .arg(p.record)
               .arg(p.currentRow - 1)
               .arg(p.baseRow)
               .arg(to9Digits(p.delta), 0, 'g', 9);
  return out;
}

QString largestText(const Comparison& c)
{
  const ComparisonPair* p = c.largestPair();
  if (!p)
    return QStringLiteral("none");
  return QStringLiteral("%1;%2;%3")
      .arg(to9Digits(p->delta), 0, 'g', 9)
      .arg(p->record)
      .arg(p->currentRow - 1);
}

}  // namespace

class TestComparison : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void compare_data();
  void compare();
  void valuesAreThoseTheChartPlots();
  void pairsAreFoundByCurrentRow();
};

void TestComparison::compare_data()
{
  QTest::addColumn<QStringList>("base");
  QTest::addColumn<QStringList>("current");
  QTest::addColumn<bool>("trend");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<double>("limit");  // NaN: no change limit
  QTest::addColumn<QStringList>("pairs");
  QTest::addColumn<int>("unpaired");
  QTest::addColumn<double>("mean");
  QTest::addColumn<QString>("largest");  // delta;record;count, or none
  QTest::addColumn<int>("over");

  const double none = std::nan("");
  QTest::newRow("records of unequal length: the rest of the longer one is unpaired")
      << QStringList{"01,00", "02,00", "03,00", "", "05,00"}
      << QStringList{"01,50", "02,00", "", "05,00", "06,00"} << false << false << none
      << QStringList{"1;1;2;0.5", "1;2;3;0", "2;4;6;0"} << 2 << 0.5 / 3 << "0.5;1;1" << 0;
  QTest::newRow("a record the current file lacks: its counts are unpaired")
      << QStringList{"01,00", "", "02,00", "02,00", "", "03,00"}
      << QStringList{"01,00", "", "02,50", "02,00"} << false << false << none
      << QStringList{"1;1;2;0", "2;3;4;0.5", "2;4;5;0"} << 1 << 0.5 / 3 << "0.5;2;3" << 0;
  QTest::newRow("a record the base lacks, counted as the navigator counts records")
      << QStringList{"01,00", "", "", "03,00"} << QStringList{"01,00", "", "02,00", "", "04,00"}
      << false << false << none << QStringList{"1;1;2;0", "3;5;5;1"} << 1 << 0.5 << "1;3;5" << 0;
  QTest::newRow("a count that is no number holds its place; its partner is unpaired")
      << QStringList{"01,00", "x", "03,00"} << QStringList{"01,00", "02,00", "03,50"} << false
      << false << none << QStringList{"1;1;2;0", "1;3;4;0.5"} << 1 << 0.25 << "0.5;1;3" << 0;
  QTest::newRow("no pair: mean 0, no largest")
      << QStringList{} << QStringList{"01,00", "02,00"} << false << false << 0.5 << QStringList{}
      << 2 << 0.0 << "none" << 0;
  // In binary the changes below are 0.56999999999999995, 0.57000000000000006 and
  // -0.57000000000000028: the largest double is the last.
  QTest::newRow("a tie to 9 digits goes to the first pair, not to the larger double")
      << QStringList{"00,00", "01,00", "07,00"} << QStringList{"00,57", "01,57", "06,43"} << false
      << false << none << QStringList{"1;1;2;0.57", "1;2;3;0.57", "1;3;4;-0.57"} << 0
      << (0.57 + 0.57 - 0.57) / 3 << "0.57;1;1" << 0;
  // 1,13 - 0,56 is 0.56999999999999984 in binary, below the limit 0.57.
  QTest::newRow("a change that agrees with the limit to 9 digits reaches it")
      << QStringList{"00,56", "01,00", "01,00"} << QStringList{"01,13", "01,56", "00,42"} << false
      << false << 0.57 << QStringList{"1;1;2;0.57", "1;2;3;0.56", "1;3;4;-0.58"} << 0
      << (0.57 + 0.56 - 0.58) / 3 << "-0.58;1;3" << 2;
  QTest::newRow("stress: changes in MPa, the limit in MPa")
      << QStringList{"02,00", "03,00"} << QStringList{"03,00", "03,50"} << false << true << 100.0
      << QStringList{"1;1;2;100", "1;2;3;50"} << 0 << 75.0 << "100;1;1" << 1;
  QTest::newRow("raw: a ramp against a flat line")
      << QStringList{"01,00", "02,00", "03,00", "04,00", "05,00"}
      << QStringList{"03,00", "03,00", "03,00", "03,00", "03,00"} << false << false << 2.0
      << QStringList{"1;1;2;2", "1;2;3;1", "1;3;4;0", "1;4;5;-1", "1;5;6;-2"} << 0 << 0.0 << "2;1;1"
      << 2;
  QTest::newRow("trend removed from each file: two ramps flat at their means")
      << QStringList{"05,00", "04,00", "03,00", "02,00", "01,00"}
      << QStringList{"02,00", "03,00", "04,00", "05,00", "06,00"} << true << false << 2.0
      << QStringList{"1;1;2;1", "1;2;3;1", "1;3;4;1", "1;4;5;1", "1;5;6;1"} << 0 << 1.0 << "1;1;1"
      << 0;
  QTest::newRow("the same ramps raw")
      << QStringList{"05,00", "04,00", "03,00", "02,00", "01,00"}
      << QStringList{"02,00", "03,00", "04,00", "05,00", "06,00"} << false << false << 2.0
      << QStringList{"1;1;2;-3", "1;2;3;-1", "1;3;4;1", "1;4;5;3", "1;5;6;5"} << 0 << 1.0 << "5;1;5"
      << 3;
}

void TestComparison::compare()
{
  QFETCH(QStringList, base);
  QFETCH(QStringList, current);
  QFETCH(bool, trend);
  QFETCH(bool, stress);
  QFETCH(double, limit);
  MeasurementGrid b;
  MeasurementGrid c;
  fillGrid(b, base);
  fillGrid(c, current);
  const LinearFillOptions options{trend, stress, hundredPerMilliTesla()};
  const auto changeLimit = std::isnan(limit) ? std::nullopt : std::optional<double>(limit);
  const Comparison r = CompareSurveys(b, c, options, changeLimit);

  QTEST(pairTexts(r), "pairs");
  QTEST(r.unpaired, "unpaired");
  QFETCH(double, mean);
  QVERIFY2(std::abs(r.mean - mean) < 1e-9, qPrintable(QString::number(r.mean, 'g', 17)));
  QTEST(largestText(r), "largest");
  QTEST(r.over, "over");
  int flagged = 0;
  for (const ComparisonPair& p : r.pairs)
    flagged += p.over;
  QCOMPARE(flagged, r.over);
}

void TestComparison::valuesAreThoseTheChartPlots()
{
  // Stress mode with the trend removed: a ramp of three counts is too short
  // to fit and stays as it is; the values are the MPa the chart plots.
  MeasurementGrid b;
  MeasurementGrid c;
  fillGrid(b, {"02,00", "03,00", "04,00"});
  fillGrid(c, {"02,50", "03,00", "05,00"});
  const Comparison r = CompareSurveys(b, c, {true, true, hundredPerMilliTesla()}, 150.0);
  QCOMPARE(r.pairs.size(), 3);
  QCOMPARE(r.pairs[0].base, 100.0);
  QCOMPARE(r.pairs[0].current, 150.0);
  QCOMPARE(r.pairs[2].base, 300.0);
  QCOMPARE(r.pairs[2].current, 400.0);
  QCOMPARE(r.over, 0);
  QCOMPARE(r.changeLimit, std::optional<double>(150.0));
}

void TestComparison::pairsAreFoundByCurrentRow()
{
  MeasurementGrid b;
  MeasurementGrid c;
  fillGrid(b, {"01,00", "", "02,00"});
  fillGrid(c, {"01,00", "01,00", "", "02,00", "", "03,00"});
  const Comparison r = CompareSurveys(b, c, {}, std::nullopt);
  QCOMPARE(r.unpaired, 2);
  const struct {
    int row;
    int baseRow;  // 0: no pair
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 0}, {4, 0}, {5, 4}, {6, 0}, {7, 0}, {8, 0}};
  for (const auto& k : cases) {
    const ComparisonPair* p = r.pairAtRow(k.row);
    QVERIFY2((p != nullptr) == (k.baseRow != 0), qPrintable(QString::number(k.row)));
    if (p) {
      QCOMPARE(p->currentRow, k.row);
      QCOMPARE(p->baseRow, k.baseRow);
    }
  }
}

QTEST_APPLESS_MAIN(TestComparison)
#include "test_comparison.moc"
