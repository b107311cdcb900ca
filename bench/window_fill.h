#pragma once
// The window's chart fills as the benchmarks time them apart from the commands
// that run them: the part of the analysis a chart shows, computed from the
// document, and handed to the chart's series the way the window hands it.

#include "analysis/map_palette.h"
#include "analysis/measurement_analysis.h"
#include "charts/contour_chart.h"
#include "charts/map_chart.h"
#include "charts/surface_chart.h"
#include "support/main_window_ui.h"

inline void analyse(WindowUnderTest& form, MeasurementAnalysis& analysis, unsigned parts)
{
  AnalysisRequest request;
  request.parts = parts;
  request.record = form.ScrollBar7->value();
  UpdateAnalysis(analysis, form.Grid, form.document().options(), request);
}

inline void fillLinearChart(WindowUnderTest& form, MeasurementAnalysis& analysis)
{
  analyse(form, analysis, LinearPart);
  const LinearFill& fill = analysis.linear;
  form.LinearSeries(2)->clear();
  form.LinearSeries(0)->setPoints(fill.line.x, fill.line.y, fill.line.null);
  form.LinearSeries(1)->setPoints(fill.dots.x, fill.dots.y, fill.dots.null);
  form.LinearSeries(3)->setPoints(fill.average.x, fill.average.y, fill.average.null);
  form.Chart1->leftAxis().setRange(fill.valueAxis.min, fill.valueAxis.max);
}

inline void fillCircularChart(WindowUnderTest& form, MeasurementAnalysis& analysis)
{
  analyse(form, analysis, CircularPart);
  const CircularChart& c = analysis.circular;
  ChartSeries* values = form.CircularSeries(0);
  ChartSeries* means = form.CircularSeries(1);
  form.Chart2->leftAxis().setRange(c.radiusAxis.min, c.radiusAxis.max);
  QVector<double> angles, radii, meanRadii;
  QVector<QString> labels;
  for (const PolarPoint& p : c.means)
    meanRadii.append(p.radius);
  for (const PolarPoint& p : c.values) {
    angles.append(p.angle);
    radii.append(p.radius);
    labels.append(p.label);
  }
  means->setPoints(angles, std::move(meanRadii));
  values->setPoints(std::move(angles), std::move(radii), {}, std::move(labels));
}

inline void buildMapSeries(WindowUnderTest& form, MeasurementAnalysis& analysis)
{
  analyse(form, analysis, MapPart);
  const MapSeries& map = analysis.map;
  QVector<QColor> colors;
  for (const ContourLevel& level : map.levels)
    colors.push_back(colorFromBgr(level.color));
  form.Chart3->contour()->setContours(analysis.contours, std::move(colors), analysis.contourLabels);
  form.Chart3->contour()->leftAxis().setMinimum(0);
  SurfaceChart* surface = form.Chart3->surface();
  surface->setMap(map.closedColumns(), map.closedLines(), map.closed);
  surface->setValueRange(map.surfaceAxis.min, map.surfaceAxis.max);
  surface->setValueTitle(form.Converttostress1->isChecked() ? QStringLiteral("S, MPa")
                                                            : QStringLiteral("Br, mT"));
  SurfaceLook look;
  look.colors = {form.Panel5->color(), form.Panel15->color(), form.Panel6->color()};
  look.steps = SurfacePalette(map.values, look.colors);
  look.smooth = form.N8->isChecked();
  look.transparencyPercent = form.G1->isChecked() ? 20 : 0;
  surface->setLook(look);
}
