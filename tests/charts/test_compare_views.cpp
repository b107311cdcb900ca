// The comparison on the window's views: the base's line in grey under the
// current one, View > "Show change" with the changes on the linear and the
// circular chart (whole file and record by record) in mT and in MPa, the
// pairs over the change limit in red, and all of it gone when the comparison
// ends.

#include "analysis/circular_points.h"
#include "charts/chart.h"
#include "charts/series_plot.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <qcustomplot.h>

#include <QAction>
#include <QDir>
#include <QScrollBar>
#include <QTest>

namespace {

// The current survey: rows 2..4 hold 06,00 06,00 07,00 (counts 1..3), row 5
// separates, row 6 holds 12,34 (count 5). The base has 05,43 06,50 and then
// 12,34 01,00: three pairs with changes +0,57, -0,50 and 0; the current
// 07,00 and the base's 01,00 have no partner.
const QStringList Current = {"06,00", "06,00", "07,00", "", "12,34"};
const QByteArray Base = countLine(1, "05,43") + countLine(2, "06,50") + QByteArray(14, ' ') +
                        "\r\n" + countLine(4, "12,34") + countLine(5, "01,00");

enum Series { Line = 0, Dots = 1, Average = 3, Outside = 4, BaseLine = 5 };

struct Points {
  QVector<double> x, y;
  QVector<bool> null;
};

Points pointsOf(const ChartSeries& s)
{
  Points p;
  for (int i = 0; i < s.count(); ++i) {
    p.x << s.x(i);
    p.y << (s.isNull(i) ? 0.0 : s.y(i));
    p.null << s.isNull(i);
  }
  return p;
}

void compareYs(const QVector<double>& actual, const QVector<double>& expected)
{
  QCOMPARE(actual.size(), expected.size());
  for (qsizetype i = 0; i < actual.size(); ++i)
    QVERIFY2(
        std::abs(actual[i] - expected[i]) < 1e-9,
        qPrintable(QStringLiteral("point %1: %2, not %3").arg(i).arg(actual[i]).arg(expected[i])));
}

}  // namespace

class TestCompareViews : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void baseLineLiesGreyUnderTheCurrentLine();
  void showChangeDrawsTheChangesOnTheLinearChart_data();
  void showChangeDrawsTheChangesOnTheLinearChart();
  void pairsOverTheChangeLimitAreRedInsteadOfZones();
  void circularChartShowsTheChangesAroundTheMiddleRing();
  void recordByRecordTheChangesOfTheRecordShown();
  void mapsShowTheChangesWithHolesForCountsWithoutPartner();
  void endOfComparisonClearsEverything();

 private:
  QString path(const QString& name) const { return m_fx.dir->filePath(name); }
  WindowUnderTest& f() { return m_fx.f(); }
  void compareWithBase()
  {
    m_fx.prompts.openAnswers.enqueue(path("base.csv"));
    f().Comparewith1->trigger();
    QVERIFY2(m_fx.prompts.messages.isEmpty(), qPrintable(m_fx.prompts.messages.join('\n')));
  }
  void setChangeLimit(double mT)
  {
    MeasurementOptions o = f().document().options();
    o.zones.mT.change = mT;
    f().document().setOptions(o);
  }
  MainWindowFixture m_fx;
};

void TestCompareViews::init()
{
  m_fx.startInNewFolder();
  QDir(m_fx.dir->path()).mkpath(QStringLiteral("Data"));
  putFile(path("base.csv"), Base);
}

void TestCompareViews::cleanup()
{
  m_fx.stop();
}

void TestCompareViews::baseLineLiesGreyUnderTheCurrentLine()
{
  m_fx.load(Current);
  ChartSeries& base = *f().Chart1->series(BaseLine);
  QCOMPARE(base.count(), 0);
  QVERIFY(!f().Showchange1->isEnabled());

  compareWithBase();
  // At the current counts' places, broken over the unpaired count 3 and the
  // separator.
  const Points p = pointsOf(base);
  QCOMPARE(p.x, (QVector<double>{1, 2, 3, 5}));
  QCOMPARE(p.null, (QVector<bool>{false, false, true, false}));
  compareYs({p.y[0], p.y[1], p.y[3]}, {5.43, 6.50, 12.34});
  QCOMPARE(base.color(), QColor(150, 150, 150));
  QVERIFY(base.isActive());
  // Drawn before (under) the current line.
  QCPLayer* under = base.plot()->plottable()->layer();
  QCPLayer* current = f().Chart1->series(Line)->plot()->plottable()->layer();
  QVERIFY(under != current);
  QVERIFY(under->index() < current->index());
  // The values stay the current file's.
  QCOMPARE(dots(f()), (QVector<double>{6.0, 6.0, 7.0, 12.34}));
  QVERIFY(f().Showchange1->isEnabled());
  QVERIFY(!f().Showchange1->isChecked());

  // In stress mode the base line follows the unit as the values do.
  f().Converttostress1->trigger();
  const StressLaw& law = f().Stress();
  compareYs({base.y(0)}, {law.ToStress(5.43)});
}

void TestCompareViews::showChangeDrawsTheChangesOnTheLinearChart_data()
{
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QString>("title");
  QTest::newRow("mT") << false << QStringLiteral("         \u0394Br, mT");
  QTest::newRow("MPa") << true << QStringLiteral("         \u0394S, MPa");
}

void TestCompareViews::showChangeDrawsTheChangesOnTheLinearChart()
{
  QFETCH(bool, stress);
  QFETCH(QString, title);
  m_fx.load(Current);
  if (stress)
    f().Converttostress1->trigger();
  compareWithBase();
  f().Showchange1->trigger();
  QVERIFY(f().Showchange1->isChecked());

  const double unit = stress ? f().Stress().StressSlope : 1.0;
  QCOMPARE(f().Chart1->titleText(), title);
  const Points line = pointsOf(*f().LinearSeries(Line));
  QCOMPARE(line.x, (QVector<double>{1, 2, 3, 5}));
  QCOMPARE(line.null, (QVector<bool>{false, false, true, false}));
  compareYs({line.y[0], line.y[1], line.y[3]}, {0.57 * unit, -0.50 * unit, 0.0});
  compareYs(dots(f()), {0.57 * unit, -0.50 * unit, 0.0});
  QCOMPARE(f().LinearSeries(Average)->count(), 0);
  QCOMPARE(f().Chart1->series(BaseLine)->count(), 0);
  // Around 0 and fitted to the largest change, not the values' 0..20.
  const ChartAxis& axis = f().Chart1->leftAxis();
  QCOMPARE(axis.programMinimum(), -axis.programMaximum());
  QVERIFY2(axis.programMaximum() >= 0.57 * unit && axis.programMaximum() < 0.7 * unit,
           qPrintable(QString::number(axis.programMaximum())));

  // Unchecked, the values and the base line again.
  f().Showchange1->trigger();
  QCOMPARE(f().Chart1->titleText(),
           stress ? QStringLiteral("         S, MPa") : QStringLiteral("         Br, mT"));
  QCOMPARE(f().Chart1->series(BaseLine)->count(), 4);
  QCOMPARE(f().LinearSeries(Dots)->count(), 4);
  QVERIFY(f().Chart1->leftAxis().programMinimum() >= 0.0 || stress);
}

void TestCompareViews::pairsOverTheChangeLimitAreRedInsteadOfZones()
{
  // An upper limit that count 5 exceeds: a red dot and a limit line for the
  // values, none of which belongs to the changes.
  MeasurementOptions o = m_fx.document->options();
  o.zones.mT.upper = 12.0;
  o.zones.mT.change = 0.5;  // |-0,50| reaches it, as +0,57 does
  m_fx.document->setOptions(o);
  m_fx.load(Current);
  compareWithBase();
  QCOMPARE(f().Chart1->levelLines().size(), 1);
  QCOMPARE(pointsOf(*f().Chart1->series(Outside)).x, (QVector<double>{5}));

  f().Showchange1->trigger();
  QVERIFY(f().Chart1->levelLines().isEmpty());
  QVERIFY(f().Chart1->bands().isEmpty());
  const Points red = pointsOf(*f().Chart1->series(Outside));
  QCOMPARE(red.x, (QVector<double>{1, 2}));
  compareYs(red.y, {0.57, -0.50});
  // On the circular chart too, at the counts' places of the one turn.
  const Points circle = pointsOf(*f().Chart2->series(2));
  QCOMPARE(circle.x, (QVector<double>{double(CircularAngle(0, 5)), double(CircularAngle(1, 5))}));

  // A higher limit (the window takes it on its next turn) leaves one pair
  // over it.
  setChangeLimit(0.57);
  QTRY_COMPARE(pointsOf(*f().Chart1->series(Outside)).x, (QVector<double>{1}));
  QCOMPARE(f().Chart2->series(2)->count(), 1);
}

void TestCompareViews::circularChartShowsTheChangesAroundTheMiddleRing()
{
  m_fx.load(Current);
  compareWithBase();
  f().Showchange1->trigger();
  const Points values = pointsOf(*f().CircularSeries(0));
  // Rows 2, 3 and 6 of five places on the turn.
  QCOMPARE(values.x, (QVector<double>{double(CircularAngle(0, 5)), double(CircularAngle(1, 5)),
                                      double(CircularAngle(4, 5))}));
  compareYs(values.y, {0.57, -0.50, 0.0});
  // A loss keeps its sign: the centre is the largest loss, not no change.
  const ChartAxis& radius = f().Chart2->leftAxis();
  QCOMPARE(radius.programMinimum(), -radius.programMaximum());
  QVERIFY(radius.programMaximum() >= 0.57 && radius.programMaximum() < 0.7);
  // The mean circle at the mean change.
  const Points mean = pointsOf(*f().CircularSeries(1));
  QCOMPARE(mean.y.size(), 3);
  compareYs({mean.y[0]}, {0.07 / 3.0});

  f().Showchange1->trigger();
  compareYs(pointsOf(*f().CircularSeries(0)).y, {6.0, 6.0, 7.0, 12.34});
  QCOMPARE(f().Chart2->leftAxis().programMinimum(), 0.0);
}

void TestCompareViews::recordByRecordTheChangesOfTheRecordShown()
{
  m_fx.load(Current);
  f().N35->trigger();
  compareWithBase();
  f().Showchange1->trigger();
  // Record 1: rows 2..4, two pairs on a turn of three places.
  QCOMPARE(pointsOf(*f().CircularSeries(0)).x, (QVector<double>{0, 120}));
  QVERIFY(f().Chart1->leftAxis().programMaximum() >= 0.57);
  QCOMPARE(f().Chart1->leftAxis().programMinimum(), -f().Chart1->leftAxis().programMaximum());

  // Record 2: one pair without change; the axis still has a scale.
  f().ScrollBar7->setValue(2);
  const Points values = pointsOf(*f().CircularSeries(0));
  QCOMPARE(values.x, (QVector<double>{0}));
  compareYs(values.y, {0.0});
  QVERIFY(f().Chart1->leftAxis().programMaximum() > 0.0);
  QVERIFY(f().Chart1->leftAxis().programMaximum() < 0.5);
  QCOMPARE(f().Chart1->bottomAxis().programMinimum(), 5.0);
}

void TestCompareViews::mapsShowTheChangesWithHolesForCountsWithoutPartner()
{
  setChangeLimit(0.5);
  m_fx.load(Current);
  f().viewAction(ViewKind::Contour3x12)->trigger();
  compareWithBase();
  f().Showchange1->trigger();
  // Runs of three: rows 2..4 fill column 0, the separator and row 6 column 1.
  const SurfaceChart& surface = *f().Chart3->surface();
  QCOMPARE(surface.valueTitle(), QStringLiteral("\u0394Br, mT"));
  compareYs({surface.valueAt(0, 0), surface.valueAt(0, 1), surface.valueAt(1, 1)},
            {0.57, -0.50, 0.0});
  QVERIFY(std::isnan(surface.valueAt(0, 2)));  // 07,00 has no partner
  QVERIFY(std::isnan(surface.valueAt(1, 0)));  // the separator
  // Over the limit: both changes of column 0 and the closing node that
  // repeats place 0 of the column.
  const QVector<bool>& marks = f().Chart3->contour()->marks();
  const int columns = f().Chart3->contour()->markColumns();
  QVector<QPoint> marked;
  for (qsizetype i = 0; i < marks.size(); ++i)
    if (marks[i])
      marked << QPoint(int(i % columns), int(i / columns));
  QCOMPARE(marked, (QVector<QPoint>{{0, 0}, {0, 1}, {0, 3}}));
  QCOMPARE(surface.markCount(), 3);

  f().Showchange1->trigger();
  QCOMPARE(surface.valueTitle(), QStringLiteral("Br, mT"));
  compareYs({surface.valueAt(0, 0), surface.valueAt(0, 2)}, {6.0, 7.0});
  QCOMPARE(surface.markCount(), 0);
}

void TestCompareViews::endOfComparisonClearsEverything()
{
  setChangeLimit(0.5);
  m_fx.load(Current);
  compareWithBase();
  f().Showchange1->trigger();
  QCOMPARE(f().Chart1->series(Outside)->count(), 2);

  f().Endcomparison1->trigger();
  QVERIFY(!f().Showchange1->isChecked());
  QVERIFY(!f().Showchange1->isEnabled());
  QCOMPARE(f().Chart1->titleText(), QStringLiteral("         Br, mT"));
  QCOMPARE(f().Chart1->series(BaseLine)->count(), 0);
  QCOMPARE(f().Chart1->series(Outside)->count(), 0);
  QCOMPARE(f().Chart2->series(2)->count(), 0);
  QCOMPARE(dots(f()), (QVector<double>{6.0, 6.0, 7.0, 12.34}));
  compareYs(pointsOf(*f().CircularSeries(0)).y, {6.0, 6.0, 7.0, 12.34});
  QCOMPARE(f().Chart1->leftAxis().programMinimum(), 0.0);
}

QTEST_MAIN(TestCompareViews)
#include "test_compare_views.moc"
