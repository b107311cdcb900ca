// The comparison on the views: the base's line in grey under the current
// one, or, with View > "Show change", the change of each pair (current - base)
// in place of the values on the linear and circular charts, the pairs that
// reach the change limit in red as outside counts are. Everything is drawn
// from the comparison as last computed; nothing here pairs counts.

#include "analysis/comparison_views.h"
#include "analysis/measurement_analysis.h"
#include "charts/chart.h"
#include "shell/main_window.h"
#include "shell/panel.h"
#include "shell/view_rebuild.h"

#include <QAction>

#include <cmath>

namespace {

enum LinearComparisonSeries { LineSeries = 0, DotSeries = 1, AverageSeries = 3, BaseSeries = 5 };
enum CircularComparisonSeries { ValueSeries = 0, MeanSeries = 1 };

constexpr int FirstRow = 2;  // the first count row
const QColor BaseColor(150, 150, 150);

void setPoints(ChartSeries* s, const SeriesPoints& p)
{
  s->setPoints(p.x, p.y, p.null);
}

// The pairs' changes as dots: the line's points without its breaks.
SeriesPoints changeDots(const Comparison& c)
{
  SeriesPoints p;
  p.reserve(static_cast<int>(c.pairs.size()));
  for (const ComparisonPair& pair : c.pairs)
    p.add(pair.currentRow - 1, pair.delta);
  return p;
}

}  // namespace

void TForm1::CreateComparisonSeries()
{
  // Grey and under the current line, so that the current survey stays the
  // one read first.
  if (Chart1->seriesCount() == BaseSeries) {
    ChartSeries* base = Chart1->addSeries(ChartSeries::Kind::Line);
    base->setColor(BaseColor);
    base->setPointerVisible(false);
    Chart1->drawUnderOthers(base);
  }
}

bool TForm1::ShowingChange()
{
  return Showchange1->isChecked() && rebuild().comparison().active();
}

void TForm1::Showchange1Click()
{
  RedrawComparisonViews();
}

void TForm1::RedrawComparisonViews()
{
  const bool active = rebuild().comparison().active();
  Showchange1->setEnabled(active);
  if (!active)
    Showchange1->setChecked(false);
  ShowLinearTitle();
  if (!ShowingChange()) {
    // The value axes' starting label steps, for the values again.
    Chart1->leftAxis().setIncrement(1);
    Chart2->leftAxis().setIncrement(2);
  }
  if (!document().hasMeasurements()) {
    // The red dots of a change shown a moment ago go with it.
    DrawLinearZones();
    DrawCircularZones(false);
    Chart1->series(BaseSeries)->clear();
    return;
  }
  DrawLinearChart();
  DrawMapSeries();
  if (N35->isChecked())
    ScrollBar7Change();
  else
    DrawCircularChart();
  DrawSelectionMarks();
}

void TForm1::DrawLinearComparison()
{
  CreateChartSeries();
  const ComparisonState& state = rebuild().comparison();
  ChartSeries* base = Chart1->series(BaseSeries);
  if (!state.active() || ShowingChange())
    base->clear();
  else
    setPoints(base, PairLine(state.result(), PairValue::Base));
  if (!ShowingChange())
    return;
  const Comparison& c = state.result();
  setPoints(Chart1->series(LineSeries), PairLine(c, PairValue::Change));
  setPoints(Chart1->series(DotSeries), changeDots(c));
  // The average line belongs to the values.
  Chart1->series(AverageSeries)->clear();
  const ValueRange axis = ChangeAxis(c, FirstRow, grid().RowCount());
  // Changes are small beside the values: labels as close as they fit.
  Chart1->leftAxis().setIncrement(0.02);
  Chart1->leftAxis().setRange(axis.min, axis.max);
}

void TForm1::DrawRecordChange(int first, int end)
{
  if (!ShowingChange())
    return;
  const ValueRange axis = ChangeAxis(rebuild().comparison().result(), first, end);
  Chart1->leftAxis().setRange(axis.min, axis.max);
}

void TForm1::DrawCircularChange(int first, int end)
{
  if (!ShowingChange())
    return;
  const Comparison& c = rebuild().comparison().result();
  const QVector<PolarPoint> points = ChangePolarPoints(c, first, end, false);
  QVector<double> angles(points.size());
  QVector<double> radii(points.size());
  QVector<QString> labels(points.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    angles[i] = points[i].angle;
    radii[i] = points[i].radius;
    labels[i] = points[i].label;
  }
  // The mean circle at the mean change of the pairs shown.
  const QVector<double> means(points.size(), MeanChange(c, first, end));
  CircularSeries(MeanSeries)->setPoints(angles, means);
  CircularSeries(ValueSeries)
      ->setPoints(std::move(angles), std::move(radii), {}, std::move(labels));
  // A loss must not fold onto a gain of the same size: the centre is the
  // largest loss, the middle ring no change.
  const ValueRange axis = ChangeAxis(c, first, end);
  Chart2->leftAxis().setIncrement(0.02);
  Chart2->leftAxis().setRange(axis.min, axis.max);
}

QVector<PolarPoint> TForm1::OverLimitPolarPoints(int first, int end)
{
  return ChangePolarPoints(rebuild().comparison().result(), first, end, true);
}

SeriesPoints TForm1::OverLimitLinearPoints()
{
  return OverLimitPoints(rebuild().comparison().result());
}

void TForm1::DrawChangeMap()
{
  ChangeMap& change = rebuild().comparison().changeMap();
  change =
      ComputeChangeMap(grid(), rebuild().comparison().result(), MapOptionsOf(document().options()));
  const MapSeries& map = change.map;
  QVector<QColor> colors;
  for (const ContourLevel& level : map.levels)
    colors.push_back(colorFromBgr(level.color));
  Chart3->contour()->setContours(change.contours, std::move(colors), change.labels);
  Chart3->contour()->leftAxis().setMinimum(0);
  Chart3->contour()->setMarks(map.closedColumns(), change.marks);

  SurfaceChart* surface = Chart3->surface();
  surface->setMap(map.closedColumns(), map.closedLines(), map.closed);
  surface->setMarks(change.marks);
  surface->setValueRange(map.surfaceAxis.min, map.surfaceAxis.max);
  surface->setValueTitle(document().options().stress ? QStringLiteral("\u0394S, MPa")
                                                     : QStringLiteral("\u0394Br, mT"));
  applySurfaceLook();
  ShowMapLeftOut();
}
