// The surface views as the window runs them, on a real 3D context (run under
// xvfb-run): each view's depth and proportions, rotation, elevation and zoom
// from the bars, the 3D menu, the palette on screen, holes and the hover tip.

#include "analysis/map_palette.h"
#include "analysis/test_statistics_grid.h"
#include "analysis/view_table.h"
#include "charts/chart.h"
#include "charts/surface_axis.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/program_folder.h"
#include "shell/panel.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>

namespace {

// Three cross-sections of 12 counts around a pipe, separators between them:
// one side reads high, the other low.
QStringList pipeSections()
{
  // Cells are built section by section in grid order, so the two empty strings sit between the
  // sections and the list holds 3 × 12 + 2 = 38 entries.
  QStringList cells;
  for (int s = 0; s < 3; ++s) {
    // The separator comes before every section but the first, so no empty cell leads or trails the
    // list.
    if (s > 0)
      cells << QString();
    for (int p = 0; p < 12; ++p) {
      // The cosine puts the high side at p = 0 and the low side at p = 6: 8 + 5 + s = 13 + s
      // against 8 − 5 + s = 3 + s. Each later section is lifted by one, so the counts span 3 to
      // 15.
      const double v = 8.0 + 5.0 * std::cos(2 * M_PI * p / 12) + s;
      // The width is 5 with zero padding and two decimals, and the point becomes a comma, so 3.0
      // is written "03,00" and 13.0 is written "13,00", in the same form as the loaded counts.
      cells << QStringLiteral("%1").arg(v, 5, 'f', 2, QLatin1Char('0')).replace(u'.', u',');
    }
  }
  return cells;
}

// Every pixel is visited, so the cost grows with the picture's area. The result counts pixels for
// which `match` holds, whatever order they appear in.
int countPixels(const QImage& img, const std::function<bool(QColor)>& match)
{
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      n += match(img.pixelColor(x, y)) ? 1 : 0;
  return n;
}

bool blueish(QColor c)
{
  // The blue channel must pass 120 and lead both red and green by more than 60, so grey and white
  // pixels are not counted.
  return c.blue() > 120 && c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
}

bool yellowish(QColor c)
{
  // Red and green must both pass 150 and blue must fall more than 80 below green. This keeps
  // white, which has a high blue, out of the count.
  return c.red() > 150 && c.green() > 150 && c.blue() < c.green() - 80;
}

// 72 counts between 14,00 and 14,50: a value axis of 14..15.
QStringList narrowCounts()
{
  // Every third cell reads 14,50 and the rest read 14,00: 24 high and 48 low, so the spread is
  // half a unit.
  QStringList cells;
  for (int i = 0; i < 72; ++i)
    cells << (i % 3 == 0 ? QStringLiteral("14,50") : QStringLiteral("14,00"));
  return cells;
}

// The numbers run from `first` to `last` inclusive and are joined with single spaces to match
// `labels().join(' ')`. For example, (0, 100, 10) gives "0 10 20 … 100".
QString numbersFrom(int first, int last, int step)
{
  QStringList out;
  for (int v = first; v <= last; v += step)
    out << QString::number(v);
  return out.join(' ');
}

// The labels as the graph draws them: each a number with one decimal at most,
// standing at its own value on the axis, in equal round steps.
void verifyTicks(QValue3DAxis* axis)
{
  // The tick positions come from the graph's own formatter, so an axis that uses any other
  // formatter fails here.
  const auto* formatter = qobject_cast<SurfaceAxisFormatter*>(axis->formatter());
  QVERIFY(formatter);
  const QStringList labels = axis->labels();
  // Each position is a fraction of the axis span: a label stands at min + position × span, as the
  // check below uses it.
  const QList<float> at = formatter->tickPositions();
  QCOMPARE(at.size(), labels.size());
  QVERIFY(labels.size() >= 2);
  const double min = axis->min();
  const double span = axis->max() - axis->min();
  QList<double> values;
  for (int i = 0; i < labels.size(); ++i) {
    double v = 0.0;
    // Each label must read back as a number in the program's format, with a comma for the decimal.
    QVERIFY2(numfmt::readReal(labels[i], &v), qPrintable(labels[i]));
    // A comma followed by two digits means a second decimal place, which the graph must not draw.
    QVERIFY2(!labels[i].contains(QRegularExpression(QStringLiteral(",\\d\\d"))),
             qPrintable(labels[i]));
    // The tolerance scales with the span, so a 14..15 axis allows 1e-4 and a 0..100 axis allows
    // 0.01.
    QVERIFY2(std::abs(min + at[i] * span - v) < 1e-4 * span,
             qPrintable(labels[i] + " stands at " + QString::number(min + at[i] * span)));
    values << v;
  }
  const double step = values[1] - values[0];
  // The step is divided by the power of ten at or below it. For a step of 0.1, log10 gives −1, so
  // the mantissa is 1; for a step of 20 it is 2. The 1e-9 keeps an exact power such as 0.1, whose
  // log10 can land a hair under −1, from being floored one decade too low.
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  QVERIFY2(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
               std::abs(mantissa - 5) < 1e-6,
           qPrintable(QString::number(step)));
  // Every gap must equal the first one, so a label that is missing or doubled shows up as an
  // uneven step.
  for (int i = 1; i < values.size(); ++i)
    QVERIFY2(std::abs(values[i] - values[i - 1] - step) < 1e-6 * span,
             qPrintable(labels.join(' ')));
  // Neither end may leave a whole step without a label, so the labels cover the axis up to its
  // limits.
  QVERIFY(values.first() - min < step + 1e-9 && axis->max() - values.last() < step + 1e-9);
}

}  // namespace

// The `init` and `cleanup` slots run around every test, so each test starts with a newly started
// window and leaves none behind.
class TestSurfaceWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(m_dir.isValid());
    // Pointing the program folder at the temporary directory keeps any files the window writes
    // there for the whole run.
    ProgramFolder::setOverride(m_dir.path());
  }
  void init()
  {
    m_window.start();
    // The 3D graph only renders into an exposed window, so every test waits for the window to
    // appear before it acts.
    QVERIFY(QTest::qWaitForWindowExposed(&f().window()));
  }
  void cleanup() { m_window.stop(); }

  void everyViewItemShowsItsView();
  void surfaceViewSteps_data();
  void surfaceViewSteps();
  void rotationElevationAndZoom();
  void threeDMenuOptions();
  void paletteOnScreenAndHoles();
  void tipNamesThePaletteEntry();
  void switchingViewsRebuildsForTheShownView();
  void surfaceDrawnOnScreenAfterEverySwitch();
  void axisLabelsStandAtTheirTicks_data();
  void axisLabelsStandAtTheirTicks();

 private:
  void load(const QStringList& cells) { m_window.load(cells); }

  QTemporaryDir m_dir;
  MainWindowFixture m_window;
  // Answers for dialogs are queued through this reference before the action that opens them.
  ScriptedPrompts& m_prompts = m_window.prompts;
  WindowUnderTest& f() { return m_window.f(); }
};

// Each View item carries its view: clicking it checks that view, lays it out
// with the charts and bars of its kind, and the window reports it as shown.
void TestSurfaceWindow::everyViewItemShowsItsView()
{
  WindowUnderTest& f = this->f();
  // Each entry of the view table is checked in turn on the same window, so a view must also lay
  // itself out correctly when it follows another view.
  for (const ViewEntry& e : ViewTable()) {
    const QString row = ViewCaption(e.kind);
    QAction* item = f.viewAction(e.kind);
    QVERIFY2(item, qPrintable(row));
    // The entry's page is 1-based, while the action's place in the group is 0-based, hence the +
    // 1.
    QCOMPARE(f.ViewGroup->actions().indexOf(item) + 1, e.page);
    item->trigger();
    QVERIFY2(item->isChecked(), qPrintable(row));
    QCOMPARE(f.checkedView(), e.kind);
    // Map views use Chart3 only, circular views add Chart2, and every other view shows Chart1.
    QCOMPARE(f.Chart1->isVisible(), !e.isMap());
    QCOMPARE(f.Chart2->isVisible(), e.layout == ViewLayout::Circular);
    QCOMPARE(f.Chart3->isVisible(), e.isMap());
    if (e.isMap()) {
      QCOMPARE(f.Chart3->view3D(), e.is3D);
      QCOMPARE(f.Panel17->isVisible(), e.customGrid);
      QCOMPARE(f.Panel3->isVisible(), e.is3D);  // the 3D bars
      QCOMPARE(f.Chart3->surface()->isVisible(), e.is3D);
      QCOMPARE(f.Chart3->contour()->isVisible(), !e.is3D);
      // Only a 3D view makes the surface the chart that map pictures are taken from; otherwise the
      // contour serves.
      QCOMPARE(f.Windows.mapPictureChart() == f.Chart3->surface(), e.is3D);
    }
  }
}

void TestSurfaceWindow::surfaceViewSteps_data()
{
  // Items 4 and 5 are the two fixed 3D surfaces, and item 7 is the custom one that shows its own
  // bars.
  QTest::addColumn<int>("item");  // place in the View menu, 0-based
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("dX");
  QTest::addColumn<int>("dY");
  QTest::addColumn<double>("bottomMax");
  QTest::addColumn<double>("depthMax");
  QTest::addColumn<int>("depthPercent");
  QTest::addColumn<int>("depthFactor");
  QTest::addColumn<bool>("customBars");
  // The expected depth percentages equal depthMax over bottomMax, rounded: 3/12 gives 25, 6/12
  // gives 50, 5/20 gives 25 and 5/30 gives 17.
  QTest::newRow("3D surface 3x12") << 4 << 30 << 5 << 1 << 1 << 12.0 << 3.0 << 25 << 3 << false;
  QTest::newRow("3D surface 6x12") << 5 << 30 << 5 << 1 << 1 << 12.0 << 6.0 << 50 << 3 << false;
  QTest::newRow("custom 20 x 5") << 7 << 20 << 5 << 1 << 1 << 20.0 << 5.0 << 25 << 3 << true;
  QTest::newRow("custom 30 x 5") << 7 << 30 << 5 << 1 << 1 << 30.0 << 5.0 << 17 << 3 << true;
  // Y >= X leaves the depth as the 6x12 view set it.
  QTest::newRow("custom 30 x 40") << 7 << 30 << 40 << 1 << 1 << 30.0 << 40.0 << 50 << 3 << true;
  // With steps of 2 and 5 the axes keep their 20 and 5 maxima and only the depth factor changes,
  // to 4.
  QTest::newRow("custom steps 2 and 5") << 7 << 20 << 5 << 2 << 5 << 20.0 << 5.0 << 25 << 4 << true;
}

void TestSurfaceWindow::surfaceViewSteps()
{
  QFETCH(int, item);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, dX);
  QFETCH(int, dY);
  QFETCH(double, bottomMax);
  QFETCH(double, depthMax);
  QFETCH(int, depthPercent);
  QFETCH(int, depthFactor);
  QFETCH(bool, customBars);
  WindowUnderTest& f = this->f();
  // The bars are set before the view is chosen, so the view reads them as it is built.
  f.ScrollBar6->setValue(x);
  // This bar runs the other way: y = 5 is set as 96, and y = 40 as 61.
  f.ScrollBar5->setValue(101 - y);
  f.ScrollBar8->setValue(dX);
  // The dY bar is inverted too, but from 100 rather than 101.
  f.ScrollBar9->setValue(100 - dY);
  f.N26->trigger();
  f.N21->trigger();
  // The view is picked by its 0-based place in the group, the `item` column.
  f.ViewGroup->actions()[item]->trigger();
  SurfaceChart* s = f.Chart3->surface();
  QCOMPARE(s->bottomMaximum(), bottomMax);
  QCOMPARE(s->depthMaximum(), depthMax);
  QCOMPARE(s->depthPercent(), depthPercent);
  QCOMPARE(s->depthFactor(), depthFactor);
  QVERIFY(f.Chart3->view3D());
  QVERIFY(s->isVisible());
  QVERIFY(s->surfaceVisible());
  QVERIFY(!f.Chart3->contour()->contoursVisible());
  QVERIFY(f.Panel3->isVisible());
  QVERIFY(f.Panel13->isVisible());
  QVERIFY(!f.Panel11->isVisible());
  QVERIFY(!f.Chart1->isVisible());
  QCOMPARE(f.Panel17->isVisible(), customBars);
  QCOMPARE(f.Panel19->isVisible(), customBars);
  // The label size is expected to be 14 in every row, whatever the grid size.
  QCOMPARE(s->labelPointSize(), 14);
  // The aspect the chart computes must reach the graph itself, or the surface would be drawn with
  // other proportions.
  QCOMPARE(s->graph()->horizontalAspectRatio(), float(s->horizontalAspect()));
}

void TestSurfaceWindow::rotationElevationAndZoom()
{
  WindowUnderTest& f = this->f();
  f.N25->trigger();
  SurfaceChart* s = f.Chart3->surface();
  Q3DCamera* camera = s->graph()->scene()->activeCamera();
  // Elevation starts at 315 with its bar at 45: elevation is 360 minus the bar value, so 10 gives
  // 350.
  QCOMPARE(s->elevation(), 315);
  f.ScrollBar1->setValue(30);
  f.ScrollBar2->setValue(10);
  QCOMPARE(s->rotation(), 30);
  QCOMPARE(s->elevation(), 350);
  // The camera takes the bar values directly, not the chart's 360-based elevation.
  QCOMPARE(camera->xRotation(), 30.0f);
  QCOMPARE(camera->yRotation(), 10.0f);
  // The reset button puts both bars back to their starting values, and rotation and elevation
  // follow them.
  f.Button1->click();
  QCOMPARE(f.ScrollBar1->value(), 0);
  QCOMPARE(f.ScrollBar2->value(), 45);
  QCOMPARE(s->rotation(), 0);
  QCOMPARE(s->elevation(), 315);
  // Three clicks of Button4 take zoom to 85, and one click of Button3 then takes it to 70.
  for (int i = 0; i < 3; ++i)
    f.Button4->click();
  QCOMPARE(s->zoomPercent(), 85);
  f.Button3->click();
  QCOMPARE(s->zoomPercent(), 70);
  // The camera zoom at 70 percent is kept to check that zooming out lowers it.
  const float designZoom = camera->zoomLevel();
  // Twenty clicks go past the lowest setting, so the zoom stops at 5 percent and does not run into
  // zero or below.
  for (int i = 0; i < 20; ++i)
    f.Button2->click();
  QCOMPARE(s->zoomPercent(), 5);
  // At the 5 percent floor the camera zoom stays positive but is smaller than at 70 percent.
  QVERIFY(camera->zoomLevel() > 0.0f);
  QVERIFY(camera->zoomLevel() < designZoom);
}

void TestSurfaceWindow::threeDMenuOptions()
{
  WindowUnderTest& f = this->f();
  load(pipeSections());
  f.N25->trigger();
  QSurface3DSeries* series = f.Chart3->surface()->series();
  QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurface);
  // N3D1 toggles the wireframe on and off, so a second trigger restores the plain surface.
  f.N3D1->trigger();
  QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurfaceAndWireframe);
  f.N3D1->trigger();
  QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurface);

  f.G1->trigger();
  QCOMPARE(f.Chart3->surface()->look().transparencyPercent, 20);
  // 20 percent transparency gives an alpha of 204, that is 255 × 0.8, on the gradient's stops.
  QCOMPARE(series->baseGradient().stops().first().second.alpha(), 204);
  f.G1->trigger();
  QCOMPARE(series->baseGradient().stops().first().second.alpha(), 255);

  // 64 bands with hard edges, and the end colours out to the axis' ends.
  QCOMPARE(series->baseGradient().stops().size(), 2 * SurfacePaletteSteps + 2);
  f.N8->trigger();
  QVERIFY(f.Chart3->surface()->look().smooth);
  // Smoothing replaces the banded stops with a different stop count, while the series still uses a
  // range gradient.
  QVERIFY(series->baseGradient().stops().size() != 2 * SurfacePaletteSteps + 2);
  QCOMPARE(series->colorStyle(), Q3DTheme::ColorStyleRangeGradient);

  // A palette colour through the panel (the dialog scripted here).
  m_prompts.colorAnswers.enqueue(0x00FF00u);
  QTest::mouseClick(f.Panel6, Qt::LeftButton);
  QCOMPARE(f.Panel6->color(), 0x00FF00u);
  QCOMPARE(f.Chart3->surface()->look().colors.high, 0x00FF00u);
  // The panel's colour is the palette's high end, so it becomes the gradient's last stop.
  QCOMPARE(series->baseGradient().stops().last().second, QColor(0, 255, 0));
}

void TestSurfaceWindow::paletteOnScreenAndHoles()
{
  WindowUnderTest& f = this->f();
  load(pipeSections());
  f.N34->trigger();  // sections along the lines
  f.N25->trigger();
  SurfaceChart* s = f.Chart3->surface();
  // Transposed 3x12 with separators: counts 12 and 25 are holes.
  QVERIFY(std::isnan(s->valueAt(0, 1)));
  QVERIFY(std::isnan(s->valueAt(1, 2)));
  QVERIFY(!std::isnan(s->valueAt(1, 1)));
  // Seen from nearly above, both the low and the high side of the pipe face the camera.
  f.ScrollBar2->setValue(80);  // look from nearly above
  const QImage banded = s->picture();
  // When the variable is set, the picture is also saved to that path so it can be looked at by
  // hand; the test does not depend on it.
  if (qEnvironmentVariableIsSet("RZ37M_SHOT"))
    banded.save(qEnvironmentVariable("RZ37M_SHOT"));
  // More than 50 pixels are needed, which leaves room for stray edge colours.
  QVERIFY2(countPixels(banded, blueish) > 50, "the lowest values are drawn blue");
  QVERIFY2(countPixels(banded, yellowish) > 50, "the highest values are drawn yellow");
  f.N3D1->trigger();
  // The wireframe must change what is drawn, not only the series' draw mode.
  QVERIFY(s->picture() != banded);
}

void TestSurfaceWindow::tipNamesThePaletteEntry()
{
  WindowUnderTest& f = this->f();
  load(pipeSections());
  f.N25->trigger();
  SurfaceChart* s = f.Chart3->surface();
  // Seen straight from above, the widget's centre falls on the surface, so a query there can find
  // a value.
  f.ScrollBar2->setValue(90);  // straight from above: the centre is on the surface
  QSignalSpy tips(s, &SurfaceChart::tipShown);
  // The query is repeated every 20 ms until a tip is emitted, for up to 5 s, since the graph may
  // not have drawn its first frame yet.
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        s->queryTipAt(s->rect().center());
        QTest::qWait(20);
        return !tips.isEmpty();
      }(),
      5000);
  QStringList texts;
  // The tip must be exactly one palette entry's text, not a raw value.
  for (const PaletteStep& step : s->look().steps)
    texts << PaletteStepText(step);
  QVERIFY2(texts.contains(s->lastTip()), qPrintable(s->lastTip()));
}

void TestSurfaceWindow::switchingViewsRebuildsForTheShownView()
{
  WindowUnderTest& f = this->f();
  load(pipeSections());
  // After N23 and N26 the analysis map has 6 lines, but the surface holds 7, one more than the
  // map.
  f.N23->trigger();
  f.N26->trigger();
  QCOMPARE(f.Analysis().map.size.lines, 6);
  QCOMPARE(f.Chart3->surface()->lines(), 7);
  // The value range is taken from the analysis' surface axis, so it must match once the view has
  // been rebuilt.
  QCOMPARE(f.Chart3->surface()->valueMinimum(), f.Analysis().map.surfaceAxis.min);
  QCOMPARE(f.Chart3->surface()->valueMaximum(), f.Analysis().map.surfaceAxis.max);
  // Leaving 3D for the contour gives the contour a left axis from 0 to 6, the map's line count.
  f.N24->trigger();
  QVERIFY(!f.Chart3->view3D());
  QCOMPARE(f.Chart3->contour()->leftAxis().minimum(), 0.0);
  QCOMPARE(f.Chart3->contour()->leftAxis().maximum(), 6.0);
}

// The graph's window as the screen shows it (not a picture rendered apart), so
// a frame the window never drew leaves it without the palette's colours.
void TestSurfaceWindow::surfaceDrawnOnScreenAfterEverySwitch()
{
  WindowUnderTest& f = this->f();
  load(pipeSections());
  f.ScrollBar2->setValue(80);  // nearly from above: both ends of the palette show
  SurfaceChart* s = f.Chart3->surface();
  // The second round checks that switching back again still leads to a frame that has been drawn.
  for (int round = 0; round < 2; ++round) {
    f.N23->trigger();
    f.N25->trigger();
    Q3DSurface* g = s->graph();
    // The graph's own window must be exposed before its screen contents can be grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(g));
    // Grabbing by window id reads back what the screen holds, so a frame that was never drawn
    // shows no palette colours.
    const auto onScreen = [&] { return g->screen()->grabWindow(g->winId()); };
    // The blue count is retried for up to 5 s while the first frame arrives; once it appears,
    // yellow is checked only once.
    QTRY_VERIFY2_WITH_TIMEOUT(countPixels(onScreen().toImage(), blueish) > 50,
                              "the lowest values are on screen", 5000);
    QVERIFY2(countPixels(onScreen().toImage(), yellowish) > 50, "the highest values too");
  }
}

void TestSurfaceWindow::axisLabelsStandAtTheirTicks_data()
{
  QTest::addColumn<int>("item");  // place in the View menu, 0-based
  QTest::addColumn<int>("x");     // columns of the custom map
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("stress");
  QTest::addColumn<QString>("bottom");
  QTest::addColumn<QString>("depth");
  QTest::addColumn<QString>("values");  // empty: checked by the rules of every axis
  QTest::addColumn<QString>("title");
  // Every row with x = 30 expects the bottom axis to be labelled 0 to 12 in steps of 1.
  const QString columns = numbersFrom(0, 12, 1);
  QTest::newRow("3x12") << 4 << 30 << pipeSections() << false << columns << "0 1 2 3"
                        << ""
                        << "Br, mT";
  QTest::newRow("6x12") << 5 << 30 << pipeSections() << false << columns << "0 1 2 3 4 5 6"
                        << ""
                        << "Br, mT";
  // With 100 columns the bottom axis runs to 100 and is labelled in steps of 10.
  QTest::newRow("custom 100 x 6") << 7 << 100 << pipeSections() << false << numbersFrom(0, 100, 10)
                                  << "0 1 2 3 4 5 6"
                                  << ""
                                  << "Br, mT";
  // The narrow counts give a value axis from 14 to 15 labelled in tenths, each with one decimal.
  QTest::newRow("tenths of mT") << 5 << 30 << narrowCounts() << false << columns << "0 1 2 3 4 5 6"
                                << "14 14,1 14,2 14,3 14,4 14,5 14,6 14,7 14,8 14,9 15"
                                << "Br, mT";
  // Stress mode keeps the axes of the 3x12 row but retitles the value axis.
  QTest::newRow("stress mode") << 4 << 30 << pipeSections() << true << columns << "0 1 2 3"
                               << ""
                               << "S, MPa";
}

void TestSurfaceWindow::axisLabelsStandAtTheirTicks()
{
  QFETCH(int, item);
  QFETCH(int, x);
  QFETCH(QStringList, cells);
  QFETCH(bool, stress);
  QFETCH(QString, bottom);
  QFETCH(QString, depth);
  QFETCH(QString, values);
  QFETCH(QString, title);
  WindowUnderTest& f = this->f();
  load(cells);
  // The column count is set before the view is chosen, as in surfaceViewSteps.
  f.ScrollBar6->setValue(x);
  f.ViewGroup->actions()[item]->trigger();
  // The conversion comes after the view, so the shown surface must be rebuilt with the stress
  // title.
  if (stress)
    f.Converttostress1->trigger();
  Q3DSurface* g = f.Chart3->surface()->graph();
  // Axis labels are read only after the graph's window has been exposed.
  QVERIFY(QTest::qWaitForWindowExposed(g));
  QCOMPARE(g->axisX()->labels().join(' '), bottom);
  QCOMPARE(g->axisZ()->labels().join(' '), depth);
  // Rows that leave the values empty check the value axis only by verifyTicks' rules.
  if (!values.isEmpty())
    QCOMPARE(g->axisY()->labels().join(' '), values);
  for (QValue3DAxis* axis : {g->axisX(), g->axisZ(), g->axisY()})
    verifyTicks(axis);
  QCOMPARE(g->axisY()->title(), title);
  QVERIFY(g->axisY()->isTitleVisible());
}

// QTEST_MAIN creates the application the widgets and 3D graph need, then runs every private slot
// in turn.
QTEST_MAIN(TestSurfaceWindow)
#include "test_surface_window.moc"
