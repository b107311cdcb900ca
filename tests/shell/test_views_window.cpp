// The View menu as the window runs it: the layout of each view with the numbers
// of its rules, the map views' axes and bars, the map rebuilt only from
// measurements, the custom grid's bars, and the circular chart's fill and zoom.
// Surface views need a 3D context and are tested in test_surface_window.

#include "analysis/test_statistics_grid.h"
#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "device/device_probe.h"
#include "device/instrument_protocol.h"
#include "serial_pty.h"
#include "shell/device_dialog.h"
#include "shell/panel.h"
#include "shell/qt_prompts.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// n counts with distinct values: count k reads 01,00 + k hundredths.
QStringList distinctCounts(int n)
{
  // Count k becomes two zero-padded fields: 1 + k / 100, then k % 100. So k = 4 gives "01,04" and
  // k = 123 gives "02,23". Every count up to 9899 is distinct, so a test can tell which count
  // landed in which map cell.
  QStringList cells;
  for (int k = 0; k < n; ++k)
    cells << QStringLiteral("%1,%2")
                 .arg(1 + k / 100, 2, 10, QLatin1Char('0'))
                 .arg(k % 100, 2, 10, QLatin1Char('0'));
  return cells;
}

double valueOfCount(int k)
{
  return 1.0 + (k / 100) + (k % 100) / 100.0;
}

}  // namespace

// QTEST_MAIN runs each private slot in turn, with init before each one and cleanup after. So every
// test meets a freshly started window built over the same temporary program folder.
class TestViewsWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase()
  {
    // The temporary directory must exist before the program folder override points at it. It lives
    // as long as this object, so everything the program writes during the run lands there.
    QVERIFY(m_dir.isValid());
    ProgramFolder::setOverride(m_dir.path());
  }
  void init()
  {
    // Waiting for the window to be exposed makes later width and height checks use real on-screen
    // sizes, not the sizes before the first show.
    m_window.start();
    QVERIFY(QTest::qWaitForWindowExposed(&m_form->window()));
  }
  void cleanup() { m_window.stop(); }

  void circularLaysOutAtOnce();
  void circularFollowsTheWindowSize_data();
  void circularFollowsTheWindowSize();
  void circularTwiceKeepsTheLayout();
  void circularBackToLinear();
  void mapViewAxesAndBars_data();
  void mapViewAxesAndBars();
  void contourKeepsTheGridProportions_data();
  void contourKeepsTheGridProportions();
  void mapIsBuiltOnlyFromMeasurements();
  void transposeRefillsTheMap();
  void leavingMeasurementsEmptiesTheMapViews();
  void customGridBars();
  void customGridRebuildsTheShownMap();
  void circularAnglesAndLabels_data();
  void circularAnglesAndLabels();
  void circularZoomButtons();
  void paletteColourThroughTheRealDialog();

 private:
  void load(const QStringList& cells) { m_window.load(cells); }
  // Checks the circular layout. Chart2 takes half of ChartArea by integer division and Chart1
  // takes the rest, so a width of 701 gives 350 and 351. Chart1's top and bottom margins are each
  // a quarter of its height. The circular panels show, while Panel11 and the map chart hide.
  void checkCircularLayout()
  {
    WindowUnderTest& f = *m_form;
    QVERIFY(f.Chart2->isVisible());
    QCOMPARE(f.Chart2->width(), f.ChartArea->width() / 2);
    QCOMPARE(f.Chart1->width(), f.ChartArea->width() - f.ChartArea->width() / 2);
    QCOMPARE(f.Chart1->chartMargins().top(), f.Chart1->height() / 4);
    QCOMPARE(f.Chart1->chartMargins().bottom(), f.Chart1->height() / 4);
    QVERIFY(f.Panel2->isVisible());
    QVERIFY(f.Panel24->isVisible());
    QVERIFY(!f.Panel11->isVisible());
    QVERIFY(!f.Chart3->isVisible());
  }

  QTemporaryDir m_dir;
  MainWindowFixture m_window;
  // These references are declared after m_window, so they bind to a fixture that is already built.
  // m_form refers to the unique_ptr itself, so it follows whatever form start() creates.
  ScriptedPrompts& m_prompts = m_window.prompts;
  FixedClock& m_clock = m_window.clock;
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
};

void TestViewsWindow::circularLaysOutAtOnce()
{
  // No resize and no event loop pass between the click and the check: the
  // layout is the click's own.
  m_form->N22->trigger();
  checkCircularLayout();
}

void TestViewsWindow::circularFollowsTheWindowSize_data()
{
  QTest::addColumn<QSize>("size");
  QTest::newRow("larger") << QSize(1200, 700);
  QTest::newRow("smaller") << QSize(700, 360);
}

void TestViewsWindow::circularFollowsTheWindowSize()
{
  // The resize is asynchronous. QTRY_COMPARE polls until the window reaches the size, then
  // processEvents lets the pending resize handling run before the layout check.
  QFETCH(QSize, size);
  m_form->N22->trigger();
  m_form->window().resize(size);
  QTRY_COMPARE(m_form->window().size(), size);
  QApplication::processEvents();
  checkCircularLayout();
}

void TestViewsWindow::circularTwiceKeepsTheLayout()
{
  WindowUnderTest& f = *m_form;
  f.N22->trigger();
  const QRect chart1 = f.Chart1->geometry();
  const QRect chart2 = f.Chart2->geometry();
  const QMargins margins = f.Chart1->chartMargins();
  // A second trigger of the already checked action must leave it checked and change no geometry or
  // margin.
  f.N22->trigger();
  QVERIFY(f.N22->isChecked());
  QCOMPARE(f.Chart1->geometry(), chart1);
  QCOMPARE(f.Chart2->geometry(), chart2);
  QCOMPARE(f.Chart1->chartMargins(), margins);
}

void TestViewsWindow::circularBackToLinear()
{
  WindowUnderTest& f = *m_form;
  f.N22->trigger();
  f.N21->trigger();
  QVERIFY(!f.Chart2->isVisible());
  QCOMPARE(f.Chart1->width(), f.ChartArea->width());
  // The linear view uses fixed margins of 28 and 16 instead of the circular quarter-height ones.
  QCOMPARE(f.Chart1->chartMargins().top(), 28);
  QCOMPARE(f.Chart1->chartMargins().bottom(), 16);
  QVERIFY(f.Panel11->isVisible());
  QVERIFY(!f.Panel2->isVisible());
}

void TestViewsWindow::mapViewAxesAndBars_data()
{
  // The custom row is the only one whose axes follow the bars. It expects 5 lines (Y from
  // ScrollBar5) by 17 columns (X from ScrollBar6). The fixed rows expect 3x12 and 6x12 whatever
  // the bars say.
  QTest::addColumn<int>("item");  // place in the View menu, 0-based
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("columns");
  QTest::addColumn<bool>("customBars");
  QTest::newRow("Contour plot 3x12") << 2 << 3 << 12 << false;
  QTest::newRow("Contour plot 6x12") << 3 << 6 << 12 << false;
  QTest::newRow("Contour (custom) 17 x 5") << 6 << 5 << 17 << true;
}

void TestViewsWindow::mapViewAxesAndBars()
{
  QFETCH(int, item);
  QFETCH(int, lines);
  QFETCH(int, columns);
  QFETCH(bool, customBars);
  WindowUnderTest& f = *m_form;
  // X is set before the view is chosen, so the custom view is laid out from these bar values.
  f.ScrollBar6->setValue(17);
  f.ScrollBar5->setValue(96);  // Y = 101 - 96
  f.ViewGroup->actions()[item]->trigger();
  ContourChart* c = f.Chart3->contour();
  QCOMPARE(c->leftAxis().minimum(), 0.0);
  QCOMPARE(c->leftAxis().maximum(), double(lines));
  QCOMPARE(c->bottomAxis().minimum(), 0.0);
  QCOMPARE(c->bottomAxis().maximum(), double(columns));
  QCOMPARE(c->leftAxis().increment(), 1.0);
  QCOMPARE(f.Panel17->isVisible(), customBars);
  QCOMPARE(f.Panel19->isVisible(), customBars);
  QVERIFY(!f.Panel3->isVisible());
  QVERIFY(!f.Panel13->isVisible());
  QVERIFY(f.Panel11->isVisible());
  QVERIFY(!f.Chart1->isVisible());
  QVERIFY(f.Chart3->isVisible());
  QVERIFY(!f.Chart3->view3D());
  QVERIFY(c->contoursVisible());
  QVERIFY(!f.Chart3->surface()->surfaceVisible());
}

void TestViewsWindow::contourKeepsTheGridProportions_data()
{
  QTest::addColumn<int>("item");
  QTest::addColumn<int>("dX");
  QTest::addColumn<int>("dY");
  QTest::addColumn<QMargins>("margins");  // left, top, right, bottom
  // 600 x 300 with axes 0..6 and 0..12: d = 150 - 600*6/(2*12) = 0.
  QTest::newRow("6x12 fills the width") << 3 << 1 << 1 << QMargins(32, 24, 32, 8);
  // 3x12: d = 150 - 600*3/24 = 75: the plot is centred vertically.
  QTest::newRow("3x12 centred vertically") << 2 << 1 << 1 << QMargins(32, 99, 32, 83);
  // Custom 20 x 5 with dX 2, dY 5: d = 150 - 600*5*5/(2*2*20) < 0;
  // e = 300 - 300*20*2/(2*5*5) = 60, so 32 + 60 either side.
  QTest::newRow("custom with steps") << 6 << 2 << 5 << QMargins(92, 24, 92, 8);
}

void TestViewsWindow::contourKeepsTheGridProportions()
{
  QFETCH(int, item);
  QFETCH(int, dX);
  QFETCH(int, dY);
  QFETCH(QMargins, margins);
  WindowUnderTest& f = *m_form;
  // Y = 101 - 96 = 5. Like ScrollBar5, ScrollBar9 runs backwards, so dY is 100 minus its value.
  f.ScrollBar6->setValue(20);
  f.ScrollBar5->setValue(96);  // Y = 5
  f.ScrollBar8->setValue(dX);
  f.ScrollBar9->setValue(100 - dY);
  // The fixed size makes the margin arithmetic in the data rows exact. The size check after the
  // trigger proves the view did not resize the chart to fit.
  f.Chart3->contour()->setFixedSize(600, 300);
  f.ViewGroup->actions()[item]->trigger();
  QCOMPARE(f.Chart3->contour()->size(), QSize(600, 300));
  QCOMPARE(f.Chart3->contour()->chartMargins(), margins);
}

void TestViewsWindow::mapIsBuiltOnlyFromMeasurements()
{
  WindowUnderTest& f = *m_form;
  // The grid holds the instrument's file list: the view is laid out, no map.
  QVector<GridRow> rows(4);
  // Row 1 stays empty between the header and the two file names.
  rows[0].cell = {FileNameHeader, SizeHeader};
  rows[2].cell = {QStringLiteral("PIPE_3X12.DAT"), QStringLiteral("572")};
  rows[3].cell = {QStringLiteral("PIPE_6X12.DAT"), QStringLiteral("1160")};
  f.Grid.replaceRows(rows);
  f.N23->trigger();
  // With only a file listing in the grid, the contour view is shown but no map and no contour
  // lines are built.
  QVERIFY(f.Analysis().map.empty);
  QVERIFY(f.Chart3->contour()->contourLines().pieces.isEmpty());

  f.N21->trigger();
  load(distinctCounts(36));
  f.N23->trigger();
  QCOMPARE(f.Analysis().map.size.columns, 12);
  QCOMPARE(f.Analysis().map.size.lines, 3);
  QVERIFY(!f.Chart3->contour()->contourLines().pieces.isEmpty());
  // The surface holds one more column and one more line than the 12 x 3 map.
  QCOMPARE(f.Chart3->surface()->columns(), 13);
  QCOMPARE(f.Chart3->surface()->lines(), 4);
}

void TestViewsWindow::leavingMeasurementsEmptiesTheMapViews()
{
  WindowUnderTest& f = *m_form;
  load(distinctCounts(36));
  f.N23->trigger();
  QVERIFY(!f.Chart3->contour()->contourLines().pieces.isEmpty());
  // Connect in the device dialog to an instrument on a pseudo-terminal: the
  // measurements leave, and its file list comes in their place.
  PseudoTerminal pty;
  // The pseudo-terminal stands in for the instrument's serial line. The test drives both ends.
  QString error;
  QVERIFY2(pty.open(&error), qPrintable(error));
  TForm3& dialog = *f.Form3();
  f.listInstrument(pty.terminalPath());
  dialog.StringGrid1->setCurrentCell(0, 0);
  dialog.Button1->click();
  // The single byte the window sends after the dialog's button is awaited for up to 2000 ms. The
  // measurements and the map have to be gone by then.
  QCOMPARE(pty.readFor(1, 2000), QByteArray("4"));
  QVERIFY(!f.document().hasMeasurements());
  QVERIFY(f.Analysis().map.empty);
  QVERIFY(f.Chart3->contour()->contourLines().pieces.isEmpty());
  QCOMPARE(f.Chart3->surface()->columns(), 0);
  const QString name = instrument::padFileName(QStringLiteral("PIPE_3"), QStringLiteral("csv"));
  QVERIFY(pty.writeAll(
      instrument::toWire(instrument::buildListingAnswer({{name, QStringLiteral("572")}})), 2000));
  // The listing answer arrives asynchronously, so the test polls until its padded name reaches
  // grid row 1. The map must still stay empty.
  QTRY_COMPARE(f.Grid.cell(1, 0), name);
  QVERIFY(f.Analysis().map.empty);
  QVERIFY(f.Chart3->contour()->contourLines().pieces.isEmpty());
  // The window lets go of the line before the terminal closes.
  m_window.stop();
}

void TestViewsWindow::transposeRefillsTheMap()
{
  WindowUnderTest& f = *m_form;
  load(distinctCounts(36));
  f.N23->trigger();
  // The map was built with 36 counts in a 3 x 12 shape.
  QCOMPARE(f.Analysis().map.at(1, 1), valueOfCount(4));
  f.N34->trigger();
  QVERIFY(f.N34->isChecked());
  // After the transpose, the value that sat at (1, 1) is found at (4, 0), and (1, 1) now holds
  // count 13. The surface shows the same values.
  QCOMPARE(f.Analysis().map.at(4, 0), valueOfCount(4));
  QCOMPARE(f.Analysis().map.at(1, 1), valueOfCount(13));
  QCOMPARE(f.Chart3->surface()->valueAt(4, 0), valueOfCount(4));
}

void TestViewsWindow::customGridBars()
{
  WindowUnderTest& f = *m_form;
  // These are the default captions: X 12, Y 6, and both steps 1.
  QCOMPARE(f.Panel20->caption(), QStringLiteral("12"));
  QCOMPARE(f.Panel18->caption(), QStringLiteral("6"));
  QCOMPARE(f.Panel25->caption(), QStringLiteral("1"));
  QCOMPARE(f.Panel26->caption(), QStringLiteral("1"));
  // One step of the coarse bar: X moves by 10 and both bars agree.
  f.ScrollBar3->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(f.ScrollBar6->value(), 22);
  QCOMPARE(f.ScrollBar3->value(), 22);
  QCOMPARE(f.Panel20->caption(), QStringLiteral("22"));
  f.ScrollBar6->setValue(30);
  QCOMPARE(f.ScrollBar3->value(), 30);
  f.ScrollBar5->setValue(61);
  // 101 - 61 = 40.
  QCOMPARE(f.Panel18->caption(), QStringLiteral("40"));
  f.ScrollBar8->setValue(2);
  f.ScrollBar9->setValue(95);
  // The step bars give dX 2, and dY = 100 - 95 = 5.
  QCOMPARE(f.Panel25->caption(), QStringLiteral("2"));
  QCOMPARE(f.Panel26->caption(), QStringLiteral("5"));
  // 5 / 2 + 2 = 4.5, rounded to even.
  QCOMPARE(f.Chart3->surface()->depthFactor(), 4);
  // In the custom contour view the grid width is the vertical axis.
  f.N27->trigger();
  f.ScrollBar5->setValue(91);
  QCOMPARE(f.Chart3->contour()->leftAxis().maximum(), 10.0);
  QCOMPARE(f.Chart3->contour()->bottomAxis().maximum(), 30.0);
}

void TestViewsWindow::customGridRebuildsTheShownMap()
{
  WindowUnderTest& f = *m_form;
  load(distinctCounts(60));
  f.N27->trigger();
  f.ScrollBar5->setValue(98);  // Y = 3
  f.ScrollBar6->setValue(20);
  // 20 columns times 3 lines holds all 60 counts exactly, and the last count, 59, lands in the
  // last real column.
  QCOMPARE(f.Analysis().map.size.columns, 20);
  QCOMPARE(f.Analysis().map.size.lines, 3);
  QCOMPARE(f.Analysis().map.at(19, 2), valueOfCount(59));
  QCOMPARE(f.Analysis().map.at(20, 2), valueOfCount(2));  // the closing column repeats column 0
}

void TestViewsWindow::circularAnglesAndLabels_data()
{
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<QVector<double>>("angles");
  // There are seven evenly spaced angles: 360 * b / 7 rounded, e.g. 51.43 gives 51 and 102.86
  // gives 103.
  QTest::newRow("7 counts") << repeatedCells(7, QStringLiteral("05,43"))
                            << QVector<double>{0, 51, 103, 154, 206, 257, 309};
  QStringList twoRecords = repeatedCells(12, QStringLiteral("05,43"));
  twoRecords << QString() << repeatedCells(12, QStringLiteral("06,10"));
  QVector<double> expected;
  // The two records and their separator make 25 cells. Angle b is 360 * b / 25, rounded, and b =
  // 12 (the separator) is left out, so 24 points remain.
  for (int b = 0; b < 25; ++b)
    if (b != 12)
      expected << std::nearbyint(360.0 * b / 25);
  QTest::newRow("separator keeps its place empty") << twoRecords << expected;
}

void TestViewsWindow::circularAnglesAndLabels()
{
  QFETCH(QStringList, cells);
  QFETCH(QVector<double>, angles);
  WindowUnderTest& f = *m_form;
  load(cells);
  f.N22->trigger();
  const ChartSeries* values = f.Chart2->series(0);
  QCOMPARE(values->count(), angles.size());
  for (int i = 0; i < angles.size(); ++i)
    QCOMPARE(values->x(i), angles[i]);
  // 360 * 12 / 25 = 172.8, which rounds to 173. It must not appear, because the separator's place
  // stays empty.
  QVERIFY(!angles.contains(173.0));
  QCOMPARE(values->label(0), cells.first());
  // The test expects the first circular value to equal the second value of the linear series.
  QCOMPARE(values->y(0), f.Chart1->series(0)->y(1));
  QCOMPARE(f.Analysis().circular.shownRowCount, static_cast<int>(cells.size()));
}

void TestViewsWindow::circularZoomButtons()
{
  WindowUnderTest& f = *m_form;
  QCOMPARE(f.Button5->text(), QStringLiteral("-"));
  QCOMPARE(f.Button5->toolTip(), QStringLiteral("Zoom out"));
  QCOMPARE(f.Button6->text(), QStringLiteral("x1"));
  QCOMPARE(f.Button7->text(), QStringLiteral("+"));
  QCOMPARE(f.Button7->toolTip(), QStringLiteral("Zoom in"));
  load(repeatedCells(12, QStringLiteral("05,43")));
  f.N22->trigger();
  ChartAxis& radius = f.Chart2->leftAxis();
  f.Button7->click();
  f.Button7->click();
  // At every scale checked here, the increment is a tenth of the radius maximum.
  QCOMPARE(radius.maximum(), 5.0);
  QCOMPARE(radius.increment(), 0.5);
  f.Button6->click();
  QCOMPARE(radius.maximum(), 20.0);
  QCOMPARE(radius.increment(), 2.0);
  f.Button5->click();
  QCOMPARE(radius.maximum(), 40.0);
  QCOMPARE(radius.increment(), 4.0);
  // A refill returns to the unit's scale, which "x1" leaves at 20 in MPa too.
  f.Converttostress1->trigger();
  // Converting to stress refills the chart at the stress scale of 1000. x1 then returns to 20 all
  // the same.
  QCOMPARE(radius.maximum(), 1000.0);
  f.Button6->click();
  QCOMPARE(radius.maximum(), 20.0);
}

void TestViewsWindow::paletteColourThroughTheRealDialog()
{
  // A separate window is built over the real Qt prompts, so the actual QColorDialog opens instead
  // of a scripted answer.
  QtPrompts real;
  MeasurementDocument document;
  ProgramWindows windows(document, real, m_clock);
  WindowUnderTest form(windows);
  real.setOwner(&form.window());
  form.show();
  // clicked() blocks in the dialog's own event loop. The timer fires inside that loop, finds the
  // active modal dialog and answers it. If no modal is open, it does nothing.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    dialog->setCurrentColor(QColor(0, 128, 0));
    dialog->accept();
  });
  form.Panel5->clicked();
  // QColor(0, 128, 0) is 0x008000 as RGB. The panel and the surface's low colour both take it.
  QCOMPARE(form.Panel5->color(), 0x008000u);
  QCOMPARE(form.Chart3->surface()->look().colors.low, 0x008000u);
  // Cancel changes nothing.
  QTimer::singleShot(50, [] {
    if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  form.Panel15->clicked();
  // After a reject, Panel15 keeps the MapRed it started with.
  QCOMPARE(form.Panel15->color(), MapRed);
}

QTEST_MAIN(TestViewsWindow)
#include "test_views_window.moc"
