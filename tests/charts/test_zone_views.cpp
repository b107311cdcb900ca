// The zones and limits on the window's views: the linear chart's bands, limit
// lines and red dots, the circular chart's red points (whole file and record by
// record), the maps' marked nodes, the XLS zone column and the report, all for
// a small file with a weld-like jump; and none of it without limits.

#include "analysis/circular_points.h"
#include "charts/chart.h"
#include "support/biff_reader.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/pdf_reader.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QAction>
#include <QScrollBar>
#include <QTest>

namespace {

// Record 1 (rows 2..8, counts 1..7) jumps from 5 to 13 mT over counts 3..5;
// record 2 (rows 10..12, counts 9..11) is quiet.
const QStringList WeldCells = {"05,00", "05,10", "05,00", "09,00", "13,00", "13,10",
                               "13,00", "",      "06,00", "06,00", "06,10"};

// Gradient 1 mT per count, upper 12 mT, lower 4 mT: one zone (counts 3..5)
// and counts 5, 6 and 7 outside.
ZoneSettings weldLimits()
{
  ZoneSettings z;
  z.mT.gradient = 1.0;
  z.mT.upper = 12.0;
  z.mT.lower = 4.0;
  return z;
}

QVector<double> xsOf(const ChartSeries& s)
{
  QVector<double> out;
  for (int i = 0; i < s.count(); ++i)
    out << s.x(i);
  return out;
}

}  // namespace

class TestZoneViews : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void linearChartShowsZonesLimitsAndOutsideCounts();
  void nothingIsDrawnWithoutLimits();
  void onlyTheLimitsOfTheUnitInForceAreDrawn_data();
  void onlyTheLimitsOfTheUnitInForceAreDrawn();
  void circularChartFollowsTheRecordShown();
  void bandsAndLinesAreInThePicture();
  void mapsMarkTheNodesOfTheJump();
  void marksOnAContourTooSmallForItsPlotDrawNothing();
  void xlsGetsAZoneColumnOnlyWithLimits();
  void reportStatesLimitsVerdictAndZones();
  void reportWithoutLimitsSaysSo();

 private:
  void loadWith(const ZoneSettings& zones, const QStringList& cells = WeldCells);
  QString output(const QString& name) const { return m_fx.dir->filePath("Output/" + name); }
  WindowUnderTest& f() { return m_fx.f(); }

  BasicMainWindowFixture<ScriptedPrompts> m_fx;
};

void TestZoneViews::init()
{
  m_fx.startInNewFolder();
}

void TestZoneViews::cleanup()
{
  m_fx.stop();
}

void TestZoneViews::loadWith(const ZoneSettings& zones, const QStringList& cells)
{
  MeasurementOptions o = m_fx.document->options();
  o.zones = zones;
  m_fx.document->setOptions(o);
  QCOMPARE(m_fx.document->options().zones, zones);
  m_fx.load(cells);
}

void TestZoneViews::linearChartShowsZonesLimitsAndOutsideCounts()
{
  loadWith(weldLimits());
  LinearChart& chart = *f().Chart1;

  QCOMPARE(chart.bands().size(), 1);
  QCOMPARE(chart.bands()[0].from, 3.0);
  QCOMPARE(chart.bands()[0].to, 5.0);

  QCOMPARE(chart.levelLines().size(), 2);
  QCOMPARE(chart.levelLines()[0].value, 12.0);
  QCOMPARE(chart.levelLines()[0].text, QStringLiteral("Upper limit 12 mT"));
  QCOMPARE(chart.levelLines()[1].value, 4.0);
  QCOMPARE(chart.levelLines()[1].text, QStringLiteral("Lower limit 4 mT"));

  // The red dots: the counts above 12 mT, red, shown even with "Show dots" off.
  const ChartSeries& outside = *chart.series(4);
  QCOMPARE(xsOf(outside), (QVector<double>{5, 6, 7}));
  QCOMPARE(outside.y(1), 13.1);
  QCOMPARE(outside.pointerFill().red(), 230);
  f().N31->trigger();
  QVERIFY(!chart.series(1)->isActive());
  QVERIFY(outside.isActive());

  // Circular chart of the whole file: the zone's counts and the outside ones,
  // each once, at their places on the one turn of 11 rows.
  const ChartSeries& flagged = *f().Chart2->series(2);
  QVector<double> angles;
  for (int row : {4, 5, 6, 7, 8})
    angles << CircularAngle(row - 2, 11);
  QCOMPARE(xsOf(flagged), angles);
  QCOMPARE(flagged.y(1), 9.0);
}

void TestZoneViews::nothingIsDrawnWithoutLimits()
{
  // Step and distances alone set no limit.
  ZoneSettings z;
  z.step = 2.0;
  loadWith(z);
  f().viewAction(ViewKind::Contour3x12)->trigger();
  QVERIFY(f().Chart1->bands().isEmpty());
  QVERIFY(f().Chart1->levelLines().isEmpty());
  QCOMPARE(f().Chart1->series(4)->count(), 0);
  QCOMPARE(f().Chart2->series(2)->count(), 0);
  QVERIFY(f().Chart3->contour()->marks().isEmpty());
  QCOMPARE(f().Chart3->surface()->markCount(), 0);
}

void TestZoneViews::onlyTheLimitsOfTheUnitInForceAreDrawn_data()
{
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<int>("outside");
  // Stress law 0 MPa at 0 mT, 10 MPa per mT: the jump runs from 50 to 131 MPa.
  QTest::newRow("mT") << false << QStringList{"Upper limit 12 mT", "Lower limit 4 mT"} << 3;
  QTest::newRow("MPa") << true << QStringList{"Upper limit 130,5 MPa"} << 1;
}

void TestZoneViews::onlyTheLimitsOfTheUnitInForceAreDrawn()
{
  QFETCH(bool, stress);
  QFETCH(QStringList, texts);
  QFETCH(int, outside);
  ZoneSettings z = weldLimits();
  z.MPa.upper = 130.5;
  MeasurementOptions o = m_fx.document->options();
  o.stress = stress;
  o.law.StressZeroBr = 0.0;
  o.law.StressSlope = 10.0;
  m_fx.document->setOptions(o);
  loadWith(z);
  QStringList shown;
  for (const ChartLevelLine& line : f().Chart1->levelLines())
    shown << line.text;
  QCOMPARE(shown, texts);
  QCOMPARE(f().Chart1->series(4)->count(), outside);
  // No gradient limit in MPa: no zone is shaded in stress mode.
  QCOMPARE(f().Chart1->bands().size(), stress ? 0 : 1);
}

void TestZoneViews::circularChartFollowsTheRecordShown()
{
  loadWith(weldLimits());
  f().N35->trigger();  // "Arrange by record": record 1, rows 2..8 on a turn of 7
  const ChartSeries& flagged = *f().Chart2->series(2);
  QCOMPARE(xsOf(flagged), (QVector<double>{103, 154, 206, 257, 309}));
  // The zone's band is where the record's counts are.
  QCOMPARE(f().Chart1->bottomAxis().maximum(), 7.0);
  QCOMPARE(f().Chart1->bands().size(), 1);

  f().ScrollBar7->setValue(2);  // the quiet record
  QCOMPARE(flagged.count(), 0);
  f().ScrollBar7->setValue(1);
  QCOMPARE(flagged.count(), 5);

  // Back to the whole file: the whole file's places again.
  f().N35->trigger();
  QCOMPARE(flagged.count(), 5);
  QCOMPARE(flagged.x(0), double(CircularAngle(2, 11)));
}

void TestZoneViews::bandsAndLinesAreInThePicture()
{
  loadWith(weldLimits());
  LinearChart& chart = *f().Chart1;
  chart.leftAxis().setRange(0, 20);
  chart.replot();
  const QImage picture = chart.picture();
  const QRect area = chart.plotRect();
  const auto pixel = [&](double x, double y) {
    return picture.pixelColor(static_cast<int>(chart.bottomAxis().valueToPixel(x)),
                              static_cast<int>(chart.leftAxis().valueToPixel(y)));
  };
  // Inside the band and away from the line: the band's colour; beside it: white.
  QCOMPARE(pixel(4.3, 18.7), LinearChart::bandColor());
  QCOMPARE(pixel(8.3, 18.7), QColor(Qt::white));
  // The upper limit's dashes: red pixels along its height somewhere across the plot.
  int red = 0;
  const int y = static_cast<int>(std::lround(chart.leftAxis().valueToPixel(12.0)));
  for (int x = area.left(); x <= area.right(); ++x)
    for (int dy = -1; dy <= 1; ++dy) {
      const QColor c = picture.pixelColor(x, y + dy);
      red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
  QVERIFY2(red > area.width() / 4, qPrintable(QString::number(red)));
}

void TestZoneViews::mapsMarkTheNodesOfTheJump()
{
  loadWith(weldLimits());
  f().viewAction(ViewKind::Contour3x12)->trigger();
  const MeasurementAnalysis& a = f().Analysis();
  QVERIFY(!a.mapMarks.isEmpty());
  ContourChart& contour = *f().Chart3->contour();
  QCOMPARE(contour.marks(), a.mapMarks);
  QCOMPARE(contour.markColumns(), a.map.closedColumns());
  contour.replot();
  const int marked = static_cast<int>(std::count(a.mapMarks.cbegin(), a.mapMarks.cend(), true));
  QVERIFY(marked > 0);
  QCOMPARE(contour.drawnMarks(), marked);  // a small map: every marked node has its outline
  QCOMPARE(f().Chart3->surface()->markCount(), marked);
  QCOMPARE(f().Chart3->surface()->markedNodes().size(), marked);

  // A picture of the contour view carries the outlines.
  const QImage picture = contour.picture();
  int red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      red += picture.pixelColor(x, y) == ContourChart::markColor();
  QVERIFY(red >= marked * 4);
}

void TestZoneViews::marksOnAContourTooSmallForItsPlotDrawNothing()
{
  // A map view's chart before its layout gives it room (the window's first
  // switch to a contour view): wide, but the margins leave no height.
  ContourChart chart;
  chart.resize(600, 10);
  chart.setMarks(2, {true, true, true, true});
  chart.replot();
  QCOMPARE(chart.drawnMarks(), 0);
  chart.resize(400, 300);
  chart.replot();
  QCOMPARE(chart.drawnMarks(), 4);
}

void TestZoneViews::xlsGetsAZoneColumnOnlyWithLimits()
{
  for (const bool limits : {true, false}) {
    m_fx.startInNewFolder();
    loadWith(limits ? weldLimits() : ZoneSettings());
    m_fx.prompts.saveAnswers.enqueue(output("weld.xls"));
    f().BitBtn1->click();
    const auto sheet = readBiff(fileBytes(output("weld.xls")));
    QVERIFY(sheet);
    QCOMPARE(sheet->rows, 10);
    QCOMPARE(sheet->columns, limits ? 3 : 2);
    if (!limits) {
      QCOMPARE(sheet->cellCount(), 20);
      continue;
    }
    // Counts 1..7, then 9..11; the zone is counts 3..5, 5..7 are outside.
    const QStringList expected = {"",        "",        "zone 1", "zone 1", "zone 1, outside",
                                  "outside", "outside", "",       "",       ""};
    for (int r = 0; r < 10; ++r) {
      const BiffCell* c = sheet->cell(r, 2);
      QCOMPARE(c ? QString::fromLatin1(c->label) : QString(), expected[r]);
    }
  }
}

void TestZoneViews::reportStatesLimitsVerdictAndZones()
{
  ZoneSettings z = weldLimits();
  z.step = 2.0;  // K is then half the change: 2 mT/mm, still above the limit
  loadWith(z);
  m_fx.prompts.saveAnswers.enqueue(output("weld.pdf"));
  f().Inspectionreport1->trigger();
  QVERIFY2(m_fx.prompts.messages.isEmpty(), qPrintable(m_fx.prompts.messages.join('\n')));
  const QString first = pdfText(output("weld.pdf"), 1).simplified();
  QVERIFY2(first.contains("Limits gradient K \u2265 1 mT/mm; upper 12 mT; lower 4 mT"),
           qPrintable(first));
  QVERIFY(first.contains("Gradient step 2 mm between counts"));
  QVERIFY(first.contains("Verdict Outside the limits: 3 counts"));
  // The zones' table on a page of its own: zone, record, first, last, K max, at, largest.
  const QString zones = pdfText(output("weld.pdf"), 2).simplified();
  QVERIFY2(zones.contains("Stress concentration zones"), qPrintable(zones));
  QVERIFY2(zones.contains("1 1 3 5 2 3 13,00"), qPrintable(zones));
}

void TestZoneViews::reportWithoutLimitsSaysSo()
{
  loadWith(ZoneSettings());
  m_fx.prompts.saveAnswers.enqueue(output("plain.pdf"));
  f().Inspectionreport1->trigger();
  const QString first = pdfText(output("plain.pdf"), 1).simplified();
  QVERIFY2(first.contains("Limits No limits set"), qPrintable(first));
  QVERIFY(!first.contains("Verdict"));
  // Heading, linear chart, circular chart: no page of zones.
  QVERIFY(!pdfText(output("plain.pdf"), 2).contains("Stress concentration zones"));
}

QTEST_MAIN(TestZoneViews)
#include "test_zone_views.moc"
