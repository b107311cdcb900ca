// The zones and the limits on the views: the bands, limit lines and red dots
// of the linear chart, the red points of the circular chart and the marked
// nodes of the maps. Everything is drawn from the analysis' findings and the
// limits in force; nothing here looks for zones itself.

#include "analysis/zone_views.h"
#include "charts/chart.h"
#include "common/formats.h"
#include "shell/main_window.h"

namespace {

enum LinearZoneSeries { OutsideSeries = 4 };
enum CircularZoneSeries { FlaggedSeries = 2 };

const QColor UpperColor(200, 0, 0);
const QColor LowerColor(0, 0, 200);

QString limitText(const QString& name, double value, bool stress)
{
  return name + QStringLiteral(" %1 %2").arg(numfmt::general(value, 6),
                                             stress ? QStringLiteral("MPa") : QStringLiteral("mT"));
}

}  // namespace

void TForm1::CreateZoneSeries()
{
  // Red, as outside counts are red on every view; over the dots and the
  // average line, and shown whatever "Show dots" says.
  if (Chart1->seriesCount() == OutsideSeries) {
    ChartSeries* outside = Chart1->addSeries(ChartSeries::Kind::Point);
    outside->setPointer(3, QColor(230, 0, 0), QColor(120, 0, 0));
    outside->setPointerVisible(true);
    outside->setHoverTips(true);
  }
  if (Chart2->seriesCount() == FlaggedSeries) {
    ChartSeries* flagged = Chart2->addSeries(ChartSeries::Kind::Point);
    flagged->setPointer(3, QColor(230, 0, 0), QColor(120, 0, 0));
    flagged->setPointerVisible(true);
  }
}

void TForm1::DrawLinearZones()
{
  CreateChartSeries();
  if (ShowingChange()) {
    // Bands and limit lines belong to the values; the changes have their
    // own limit, and the pairs that reach it are the red dots.
    Chart1->setBands({});
    Chart1->setLevelLines({});
    const SeriesPoints over = OverLimitLinearPoints();
    Chart1->series(OutsideSeries)->setPoints(over.x, over.y, over.null);
    return;
  }
  const ZoneFindings& findings = analysis().zones;
  QVector<ChartBand> bands;
  bands.reserve(findings.zones.size());
  for (const GradientZone& z : findings.zones)
    bands.append({double(CountNumberOfRow(z.firstRow)), double(CountNumberOfRow(z.lastRow))});
  Chart1->setBands(std::move(bands));

  QVector<ChartLevelLine> lines;
  const MeasurementOptions& o = document().options();
  const ZoneLimits& limits = o.zones.inForce(o.stress);
  if (findings.limitsSet && limits.upper)
    lines.append({*limits.upper, limitText(QStringLiteral("Upper limit"), *limits.upper, o.stress),
                  UpperColor});
  if (findings.limitsSet && limits.lower)
    lines.append({*limits.lower, limitText(QStringLiteral("Lower limit"), *limits.lower, o.stress),
                  LowerColor});
  Chart1->setLevelLines(std::move(lines));

  const SeriesPoints outside = OutsidePoints(findings);
  Chart1->series(OutsideSeries)->setPoints(outside.x, outside.y, outside.null);
}

void TForm1::DrawCircularZones(bool record)
{
  CreateChartSeries();
  const MeasurementAnalysis& a = analysis();
  const bool wholeFile = !record || !a.record;
  const QVector<PolarPoint> points = !ShowingChange() ? FlaggedCircularPoints(a, record)
                                     : wholeFile
                                         ? OverLimitPolarPoints(2, a.circular.shownRowCount + 2)
                                         : OverLimitPolarPoints(a.record->first, a.record->end);
  QVector<double> angles(points.size());
  QVector<double> radii(points.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    angles[i] = points[i].angle;
    radii[i] = points[i].radius;
  }
  Chart2->series(FlaggedSeries)->setPoints(std::move(angles), std::move(radii));
}

void TForm1::DrawMapMarks()
{
  const MeasurementAnalysis& a = analysis();
  Chart3->contour()->setMarks(a.map.closedColumns(), a.mapMarks);
  Chart3->surface()->setMarks(a.mapMarks);
}
