// The View menu and the circular chart: each View item's own steps (the axes,
// bars and depth its map implies) before the common layout, the fill of the
// circular chart from the whole file, and its zoom buttons.

#include "analysis/circular_points.h"
#include "analysis/map_layout.h"
#include "analysis/view_table.h"
#include "charts/chart.h"
#include "shell/main_window.h"
#include "shell/panel.h"

#include <QAction>
#include <QActionGroup>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>

namespace {

enum CircularSeriesIndex { ValueSeries = 0, MeanSeries = 1 };

}  // namespace

bool TForm1::GridHoldsData() const
{
  return !grid().isFileListHeader();
}

ViewKind TForm1::checkedView() const
{
  const QAction* item = ViewGroup->checkedAction();
  return item ? item->data().value<ViewKind>() : ViewKind::Linear;
}

QAction* TForm1::viewAction(ViewKind view) const
{
  const QList<QAction*> items = ViewGroup->actions();
  const auto it = std::find_if(items.begin(), items.end(), [view](const QAction* item) {
    return item->data().value<ViewKind>() == view;
  });
  return it == items.end() ? nullptr : *it;
}

void TForm1::ViewItemClick(QAction* item)
{
  // The items form one radio group: clicking the view already shown changes
  // nothing (the document tells only of another view), so one view is always
  // selected.
  item->setChecked(true);
  document().setView(item->data().value<ViewKind>());
}

void TForm1::ShowView(ViewKind kind)
{
  const ViewEntry& view = ViewInfo(kind);
  ContourChart* contour = Chart3->contour();
  SurfaceChart* surface = Chart3->surface();
  if (view.isMap()) {
    contour->undoZoom();
    Panel17->setVisible(view.customGrid);
    Panel19->setVisible(view.customGrid);
  }
  const MapSize size = ViewMapSize(kind, {CustomX(), CustomY(), CustomDX(), CustomDY()});
  if (view.layout == ViewLayout::Contour) {
    contour->leftAxis().setRange(0, size.lines);
    contour->bottomAxis().setRange(0, size.columns);
  } else if (view.layout == ViewLayout::Surface) {
    surface->setDepthMaximum(size.lines);
    surface->setBottomMaximum(size.columns);
    if (!view.customGrid) {
      surface->setDepthPercent(view.fixedDepthPercent);
      surface->setDepthFactor(view.fixedDepthFactor);
    } else {
      if (const auto depth = SurfaceDepthPercent(size.lines, size.columns))
        surface->setDepthPercent(*depth);
      surface->setDepthFactor(SurfaceDepthFactor(CustomDX(), CustomDY()));
    }
  }
  LayoutShownView();
  if (view.isMap() && GridHoldsData())
    BuildMapSeries();
  ShowMapLeftOut();
}

void TForm1::FillCircularChart()
{
  AnalysisRequest request;
  request.parts = CircularPart;
  Analyse(request);
  DrawCircularChart();
}

void TForm1::DrawCircularChart()
{
  const CircularChart& c = analysis().circular;
  ChartSeries* values = CircularSeries(ValueSeries);
  ChartSeries* means = CircularSeries(MeanSeries);
  Chart2->leftAxis().setRange(c.radiusAxis.min, c.radiusAxis.max);
  // Handed over whole: a file of a million counts would otherwise ask the
  // chart to take each point and plan a redraw after each.
  auto hand = [](ChartSeries* series, const QVector<PolarPoint>& points, bool labelled) {
    QVector<double> angles(points.size());
    QVector<double> radii(points.size());
    QVector<QString> labels(labelled ? points.size() : 0);
    for (qsizetype i = 0; i < points.size(); ++i) {
      angles[i] = points[i].angle;
      radii[i] = points[i].radius;
      if (labelled)
        labels[i] = points[i].label;
    }
    series->setPoints(std::move(angles), std::move(radii), {}, std::move(labels));
  };
  hand(means, c.means, false);
  hand(values, c.values, true);
  DrawCircularChange(2, c.shownRowCount + 2);
  DrawCircularZones(false);
}

void TForm1::zoomRadius(TForm1& f, CircularZoom button)
{
  ChartAxis& radius = f.Chart2->leftAxis();
  const RadiusScale scale = ZoomRadius({radius.programMaximum(), radius.increment()}, button);
  radius.setMaximum(scale.max);
  radius.setIncrement(scale.increment);
  f.StatusBar1->setFocus();
}

void TForm1::Button5Click()
{
  zoomRadius(*this, CircularZoom::Out);
}

void TForm1::Button6Click()
{
  zoomRadius(*this, CircularZoom::Reset);
}

void TForm1::Button7Click()
{
  zoomRadius(*this, CircularZoom::In);
}
