// The map views' controls: the map build for both map series, the surface's
// bars (rotation, elevation, zoom, palette colours), the custom grid's size and
// steps with their value boxes, and the 3D menu. The numbers come from the core
// (map_grid, contour_trace, map_palette, map_layout).

#include "analysis/contour_trace.h"
#include "analysis/map_layout.h"
#include "analysis/map_palette.h"
#include "analysis/view_table.h"
#include "charts/chart.h"
#include "common/prompts.h"
#include "shell/main_window.h"
#include "shell/panel.h"
#include "shell/view_rebuild.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

namespace {

// Height of the top and bottom bars; the right bar is made 6 narrower than this, 20 pixels wide.
constexpr int BarThickness = 26;
// Width of the left bar; its value boxes are 6 narrower, 38 pixels, so they fit inside its 3-pixel
// margins on each side.
constexpr int SideBarWidth = 44;
constexpr int SwatchSize = 18;
// Surface transparency used while G1 is checked; otherwise applySurfaceLook sets 0.
constexpr int TransparentPercent = 20;
// Each "-" or "+" click moves the surface zoom by this many percentage points, e.g. 100 becomes 95
// or 105.
constexpr int ZoomStep = 5;

// A page step of 1 makes a click in the track move the bar one value, like an arrow. No focus, so
// the bars never take the keyboard from the chart or grid.
QScrollBar* makeBar(QWidget* parent, Qt::Orientation o, int min, int max, int value,
                    const QString& hint)
{
  auto* b = new QScrollBar(o, parent);
  b->setRange(min, max);
  b->setValue(value);
  b->setPageStep(1);
  b->setToolTip(hint);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// The swatch takes a colour in the same BGR form as the other panels, so Panel5, Panel15 and
// Panel6 can be handed straight to applySurfaceLook.
TPanel* makeSwatch(QWidget* parent, unsigned bgr, const QString& hint)
{
  auto* p = new TPanel(parent);
  p->setFixedSize(SwatchSize, SwatchSize);
  p->setColor(bgr);
  p->setToolTip(hint);
  return p;
}

// White box for a grid number; its caption is set by createCustomGridBars and the bar handlers.
TPanel* makeValueBox(QWidget* parent, const QString& hint)
{
  auto* p = new TPanel(parent);
  p->setColor(0xFFFFFF);
  p->setFixedSize(SideBarWidth - 6, 18);
  p->setToolTip(hint);
  return p;
}

QPushButton* makeToolButton(QWidget* parent, const QString& caption, const QString& hint)
{
  auto* b = new QPushButton(caption, parent);
  b->setFixedSize(24, 20);
  b->setToolTip(hint);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Builds the bottom bar (level colour swatches, zoom buttons, horizontal rotation) and the right
// bar (vertical rotation) over Chart3, then the custom grid bars. It must run before
// connectMapHandlers, which connects the bars and buttons made here and in createCustomGridBars.
void TForm1::createMapBars()
{
  Panel3 = new TPanel(Chart3);
  Panel3->setFixedHeight(BarThickness);
  auto* bottom = new QHBoxLayout(Panel3);
  bottom->setContentsMargins(4, 2, 4, 2);
  Panel5 = makeSwatch(Panel3, MapBlue, QStringLiteral("Minimum level color"));
  Panel15 = makeSwatch(Panel3, MapRed, QStringLiteral("Middle level color"));
  Panel6 = makeSwatch(Panel3, MapYellow, QStringLiteral("Maximum level color"));
  Button2 = makeToolButton(Panel3, QStringLiteral("-"), QStringLiteral("Zoom out"));
  Button3 = makeToolButton(Panel3, QStringLiteral("x1"), QString());
  Button4 = makeToolButton(Panel3, QStringLiteral("+"), QStringLiteral("Zoom in"));
  // Rotation runs from -90 to 90 and starts at 0, the position Button1 returns it to.
  ScrollBar1 = makeBar(Panel3, Qt::Horizontal, -90, 90, 0, QStringLiteral("Horizontal rotation"));
  Button1 =
      makeToolButton(Panel3, QStringLiteral("0"), QStringLiteral("Rotate to initial position"));
  for (QWidget* w : std::initializer_list<QWidget*>{Panel5, Panel15, Panel6})
    bottom->addWidget(w);
  bottom->addSpacing(8);
  for (QWidget* w : std::initializer_list<QWidget*>{Button2, Button3, Button4})
    bottom->addWidget(w);
  bottom->addSpacing(8);
  bottom->addWidget(ScrollBar1, 1);
  bottom->addWidget(Button1);

  Panel13 = new TPanel(Chart3);
  Panel13->setFixedWidth(BarThickness - 6);
  auto* right = new QVBoxLayout(Panel13);
  right->setContentsMargins(2, 4, 2, 4);
  // Starts at 45, the value Button1 restores; ScrollBar2Change turns it into an elevation of 360 -
  // 45 = 315.
  ScrollBar2 = makeBar(Panel13, Qt::Vertical, 0, 90, 45, QStringLiteral("Vertical rotation"));
  right->addWidget(ScrollBar2);
  // Called after Panel3 and Panel13 exist, because it hands all four bars to Chart3.
  createCustomGridBars();
  // Needs the three swatches made above, since the look reads their colours.
  applySurfaceLook();
  // Stays hidden until ShowMapLeftOut gives it a text.
  MapNotShownLabel = new QLabel(StatusBar1);
  // Clear of the export buttons that lie over the status bar's right end.
  MapNotShownLabel->setContentsMargins(0, 0, 72, 0);
  StatusBar1->addPermanentWidget(MapNotShownLabel);
  MapNotShownLabel->hide();
}

// The left bar holds the grid width and its Y step, the top bar the grid length and its X step.
// ScrollBar6 and ScrollBar3 both set the length over the same range 2..999; ScrollBar3 moves in
// tens for coarse changes, and each bar's handler keeps the other at the same value.
void TForm1::createCustomGridBars()
{
  Panel17 = new TPanel(Chart3);
  Panel17->setFixedWidth(SideBarWidth);
  auto* left = new QVBoxLayout(Panel17);
  left->setContentsMargins(3, 3, 3, 3);
  Panel18 = makeValueBox(Panel17, QStringLiteral("Grid width"));
  ScrollBar5 = makeBar(Panel17, Qt::Vertical, 2, 99, 95, QStringLiteral("Grid width"));
  Panel26 = makeValueBox(Panel17, QStringLiteral("Y-axis grid step"));
  ScrollBar9 = makeBar(Panel17, Qt::Vertical, 1, 99, 99, QStringLiteral("Y-axis grid step"));
  left->addWidget(Panel18);
  left->addWidget(ScrollBar5, 2);
  left->addWidget(Panel26);
  left->addWidget(ScrollBar9, 1);

  Panel19 = new TPanel(Chart3);
  Panel19->setFixedHeight(BarThickness);
  auto* top = new QHBoxLayout(Panel19);
  top->setContentsMargins(4, 2, 4, 2);
  Panel20 = makeValueBox(Panel19, QStringLiteral("Grid length"));
  ScrollBar6 = makeBar(Panel19, Qt::Horizontal, 2, 999, 12, QStringLiteral("Grid length"));
  ScrollBar3 = makeBar(Panel19, Qt::Horizontal, 2, 999, 12, QStringLiteral("Grid length"));
  ScrollBar3->setSingleStep(10);
  ScrollBar3->setPageStep(10);
  Panel25 = makeValueBox(Panel19, QStringLiteral("X-axis grid step"));
  ScrollBar8 = makeBar(Panel19, Qt::Horizontal, 1, 99, 1, QStringLiteral("X-axis grid step"));
  top->addWidget(Panel20);
  top->addWidget(ScrollBar6, 3);
  top->addWidget(ScrollBar3, 1);
  top->addSpacing(8);
  top->addWidget(Panel25);
  top->addWidget(ScrollBar8, 1);

  // The captions show the grid stored in the document, not the bars' start values set above.
  Panel20->setCaption(QString::number(CustomX()));
  Panel18->setCaption(QString::number(CustomY()));
  Panel25->setCaption(QString::number(CustomDX()));
  Panel26->setCaption(QString::number(CustomDY()));
  // All four bars start hidden; Chart3 receives them as built here: Panel19 along the top, Panel17
  // on the left, Panel13 on the right and Panel3 along the bottom.
  for (TPanel* bar : {Panel3, Panel13, Panel17, Panel19})
    bar->hide();
  Chart3->setBars(Panel19, Panel17, Panel13, Panel3);
}

// Every sender below except Button5, Button6, Button7 and N3D1, G1, N8, N34, Linesbyrecord1 is
// made in createMapBars or createCustomGridBars, so those must have run first.
void TForm1::connectMapHandlers()
{
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
  connect(ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Panel5, &TPanel::clicked, this, &TForm1::Panel5Click);
  connect(Panel15, &TPanel::clicked, this, &TForm1::Panel15Click);
  connect(Panel6, &TPanel::clicked, this, &TForm1::Panel6Click);
  connect(ScrollBar6, &QScrollBar::valueChanged, this, &TForm1::ScrollBar6Change);
  connect(ScrollBar3, &QScrollBar::valueChanged, this, &TForm1::ScrollBar3Change);
  connect(ScrollBar5, &QScrollBar::valueChanged, this, &TForm1::ScrollBar5Change);
  connect(ScrollBar8, &QScrollBar::valueChanged, this, &TForm1::ScrollBar8Change);
  connect(ScrollBar9, &QScrollBar::valueChanged, this, &TForm1::ScrollBar9Change);
  connect(N3D1, &QAction::triggered, this, &TForm1::N3D1Click);
  connect(G1, &QAction::triggered, this, &TForm1::G1Click);
  connect(N8, &QAction::triggered, this, &TForm1::N8Click);
  connect(N34, &QAction::triggered, this, &TForm1::N34Click);
  connect(Linesbyrecord1, &QAction::triggered, this, &TForm1::Linesbyrecord1Click);
  connect(Chart3->contour(), &Chart::zoomed, this, &TForm1::Chart3Zoom);
  connect(Chart3->contour(), &Chart::undoZoomed, this, &TForm1::Chart3UndoZoom);
}

// The grid sizes are read back from the document's options, so captions and axes show what
// setCustomGrid stored rather than a bar's raw value.
int TForm1::CustomX() const
{
  return document().options().grid.x;
}

int TForm1::CustomY() const
{
  return document().options().grid.y;
}

int TForm1::CustomDX() const
{
  return document().options().grid.dx;
}

int TForm1::CustomDY() const
{
  return document().options().grid.dy;
}

// Computes only the map part of the analysis and then draws it; DrawMapSeries alone redraws from
// the last result without computing again.
void TForm1::BuildMapSeries()
{
  AnalysisRequest request;
  request.parts = MapPart;
  Analyse(request);
  DrawMapSeries();
}

// While a change is on display the change map is drawn instead, and nothing of the ordinary map is
// touched.
void TForm1::DrawMapSeries()
{
  if (ShowingChange()) {
    DrawChangeMap();
    return;
  }
  const MapSeries& map = analysis().map;
  QVector<QColor> colors;
  // One contour colour for each level, in the level order the contours use.
  for (const ContourLevel& level : map.levels)
    colors.push_back(colorFromBgr(level.color));
  Chart3->contour()->setContours(analysis().contours, std::move(colors), analysis().contourLabels);
  Chart3->contour()->leftAxis().setMinimum(0);

  SurfaceChart* surface = Chart3->surface();
  surface->setMap(map.closedColumns(), map.closedLines(), map.closed);
  DrawMapMarks();
  surface->setValueRange(map.surfaceAxis.min, map.surfaceAxis.max);
  // The value axis title follows the stress conversion: MPa for stress, mT otherwise.
  surface->setValueTitle(Converttostress1->isChecked() ? QStringLiteral("S, MPa")
                                                       : QStringLiteral("Br, mT"));
  // After setMap, since the palette steps are computed from the values of the map now shown.
  applySurfaceLook();
  ShowMapLeftOut();
}

// An empty text hides the label, which happens for linear views and when no measurements are
// loaded.
void TForm1::ShowMapLeftOut()
{
  // Told while a map is on display: the linear views leave out nothing.
  const MeasurementOptions& o = document().options();
  const QString text = ViewInfo(o.view).isMap() && document().hasMeasurements()
                           ? MapLeftOutText(analysis().map, o.transpose)
                           : QString();
  MapNotShownLabel->setText(text);
  MapNotShownLabel->setVisible(!text.isEmpty());
}

// Rebuilt whenever a swatch, the smoothing (N8) or transparency (G1) choice, or the shown map
// changes. The palette is taken from the change map while a change is on display, otherwise from
// the analysed map.
void TForm1::applySurfaceLook()
{
  SurfaceLook look;
  look.colors = {Panel5->color(), Panel15->color(), Panel6->color()};
  const MapSeries& map = ShowingChange() ? rebuild().comparison().changeMap().map : analysis().map;
  look.steps = SurfacePalette(map.values, look.colors);
  look.smooth = N8->isChecked();
  look.transparencyPercent = G1->isChecked() ? TransparentPercent : 0;
  Chart3->surface()->setLook(look);
}

void TForm1::ScrollBar1Change()
{
  Chart3->surface()->setRotation(ScrollBar1->value());
}

// The bar's 0..90 becomes an elevation of 360..270, so a higher bar value gives a lower elevation.
void TForm1::ScrollBar2Change()
{
  Chart3->surface()->setElevation(360 - ScrollBar2->value());
}

// The two setValue calls go through ScrollBar1Change and ScrollBar2Change; a bar already at its
// value emits nothing and its view is left as it is.
void TForm1::Button1Click()
{
  ScrollBar1->setValue(0);
  ScrollBar2->setValue(45);
  StatusBar1->setFocus();
}

void TForm1::Button2Click()
{
  SurfaceChart* s = Chart3->surface();
  s->setZoomPercent(s->zoomPercent() - ZoomStep);  // never below 5 percent
  StatusBar1->setFocus();
}

void TForm1::Button3Click()
{
  Chart3->surface()->setZoomPercent(SurfaceChart::DesignZoomPercent);
  StatusBar1->setFocus();
}

void TForm1::Button4Click()
{
  SurfaceChart* s = Chart3->surface();
  s->setZoomPercent(s->zoomPercent() + ZoomStep);
  StatusBar1->setFocus();
}

// Each level colour setter stores the colour in its swatch first, because applySurfaceLook reads
// the colours from the swatches.
void TForm1::ApplyMinimumLevelColor(unsigned bgr)
{
  Panel5->setColor(bgr);
  applySurfaceLook();
}

void TForm1::ApplyMiddleLevelColor(unsigned bgr)
{
  Panel15->setColor(bgr);
  applySurfaceLook();
}

void TForm1::ApplyMaximumLevelColor(unsigned bgr)
{
  Panel6->setColor(bgr);
  applySurfaceLook();
}

// When no colour comes back, the swatch and surface stay as they were.
void TForm1::Panel5Click()
{
  if (const auto c = prompts().chooseColor(Panel5->color()))
    ApplyMinimumLevelColor(*c);
}

void TForm1::Panel15Click()
{
  if (const auto c = prompts().chooseColor(Panel15->color()))
    ApplyMiddleLevelColor(*c);
}

void TForm1::Panel6Click()
{
  if (const auto c = prompts().chooseColor(Panel6->color()))
    ApplyMaximumLevelColor(*c);
}

// SurfaceDepthPercent may give no value; then the surface keeps its current depth percentage.
// Called after either the length (bottom maximum) or the width (depth maximum) changes.
void TForm1::applyCustomDepth()
{
  SurfaceChart* s = Chart3->surface();
  if (const auto depth = SurfaceDepthPercent(s->depthMaximum(), s->bottomMaximum()))
    s->setDepthPercent(*depth);
}

// The length is stored first and read back through CustomX before the caption and both charts'
// axes use it. The map is rebuilt only while the grid holds data.
void TForm1::ScrollBar6Change()
{
  CustomGrid grid = document().options().grid;
  grid.x = ScrollBar6->value();
  document().setCustomGrid(grid);
  const int x = CustomX();
  Panel20->setCaption(QString::number(x));
  Chart3->contour()->bottomAxis().setMaximum(x);
  Chart3->surface()->setBottomMaximum(x);
  applyCustomDepth();
  if (GridHoldsData())
    BuildMapSeries();
  if (ViewInfo(checkedView()).isCustomContour())
    FitContourAspect();
  // Keeps the coarse bar in step. ScrollBar3Change then sets ScrollBar6 to the value it already
  // has, which emits no signal, so the pair stops after one round: dragging ScrollBar6 to 40 sets
  // ScrollBar3 to 40 and ends there.
  ScrollBar3->setValue(ScrollBar6->value());
}

void TForm1::ScrollBar3Change()
{
  ScrollBar6->setValue(ScrollBar3->value());
}

// The width stored is CustomGridLines of the bar value, not the value itself, so the caption can
// differ from the bar. The contour axis follows only in a custom contour view, the surface depth
// only in a custom surface view.
void TForm1::ScrollBar5Change()
{
  CustomGrid grid = document().options().grid;
  grid.y = CustomGridLines(ScrollBar5->value());
  document().setCustomGrid(grid);
  const int y = CustomY();
  Panel18->setCaption(QString::number(y));
  if (ViewInfo(checkedView()).isCustomContour())
    Chart3->contour()->leftAxis().setRange(0, y);
  if (ViewInfo(checkedView()).isCustomSurface())
    Chart3->surface()->setDepthMaximum(y);
  applyCustomDepth();
  if (GridHoldsData())
    BuildMapSeries();
  if (ViewInfo(checkedView()).isCustomContour())
    FitContourAspect();
}

// A step change rebuilds no map: it only refits the contour's aspect and the surface's depth
// factor, which both steps determine.
void TForm1::ScrollBar8Change()
{
  CustomGrid grid = document().options().grid;
  grid.dx = ScrollBar8->value();
  document().setCustomGrid(grid);
  Panel25->setCaption(QString::number(CustomDX()));
  if (ViewInfo(checkedView()).isCustomContour())
    FitContourAspect();
  Chart3->surface()->setDepthFactor(SurfaceDepthFactor(CustomDX(), CustomDY()));
}

void TForm1::ScrollBar9Change()
{
  CustomGrid grid = document().options().grid;
  // Stored through CustomGridLineStep, so the caption shows that result rather than the bar value.
  grid.dy = CustomGridLineStep(ScrollBar9->value());
  document().setCustomGrid(grid);
  Panel26->setCaption(QString::number(CustomDY()));
  if (ViewInfo(checkedView()).isCustomContour())
    FitContourAspect();
  Chart3->surface()->setDepthFactor(SurfaceDepthFactor(CustomDX(), CustomDY()));
}

void TForm1::N3D1Click()
{
  Chart3->surface()->setOutlines(N3D1->isChecked());
}

// G1 and N8 only change how the surface is drawn, so both re-run applySurfaceLook, which reads
// their check marks.
void TForm1::G1Click()
{
  applySurfaceLook();
}

void TForm1::N8Click()
{
  applySurfaceLook();
}

// The transpose choice is kept in the document, where the map build and the left-out text read it;
// without measurements nothing is rebuilt.
void TForm1::N34Click()
{
  document().setTranspose(N34->isChecked());
  if (document().hasMeasurements())
    BuildMapSeries();
}

// All options are copied, one is changed and the whole set is written back, so the other options
// keep their values.
void TForm1::Linesbyrecord1Click()
{
  MeasurementOptions o = document().options();
  o.linesByRecord = Linesbyrecord1->isChecked();
  document().setOptions(o);
  if (document().hasMeasurements())
    BuildMapSeries();
}

void TForm1::Chart3Zoom()
{
  // Only the contour plot zooms with a rectangle; its lines are one apart.
  Chart3->contour()->leftAxis().setIncrement(1);
}

// Undoing the zoom sets the same step of 1 again.
void TForm1::Chart3UndoZoom()
{
  Chart3Zoom();
}
