#include "analysis/measurement_analysis.h"

#include "analysis/view_table.h"

#include <cmath>

namespace {

void analyseStatistics(MeasurementAnalysis& a, const MeasurementGrid& grid,
                       const MeasurementOptions& options, const AnalysisRequest& request)
{
  const int first = request.statisticsFirstRow;
  const int last = request.statisticsLastRow < 0 ? grid.RowCount() - 1 : request.statisticsLastRow;
  a.statisticsFirstRow = first;
  a.statisticsLastRow = last;
  a.statistics = ComputeRangeStatistics(grid, first, last);
  if (request.selection && a.statistics.counts == 0) {
    // The scale's starting values would read as figures; zeros in the unit in
    // force, whatever the law.
    a.statistics.min = a.statistics.max = a.statistics.mean = 0.0;
    a.statisticsLabel = StatisticsLabelText(0.0, 0.0, 0.0, options.stress, StressLaw{});
    return;
  }
  a.statisticsLabel = StatisticsLabelText(a.statistics, options.stress, options.law);
}

}  // namespace

MapOptions MapOptionsOf(const MeasurementOptions& options)
{
  MapOptions m;
  m.size = MapSizeOf(options);
  m.transpose = options.transpose;
  m.byRecord = options.linesByRecord;
  m.removeTrend = options.removeTrend;
  m.stressMode = options.stress;
  m.stress = options.law;
  return m;
}

namespace {

void analyseMap(MeasurementAnalysis& a, const MeasurementGrid& grid,
                const MeasurementOptions& options)
{
  a.map = ComputeMapSeries(grid, MapOptionsOf(options));
  a.contours = TraceContours(a.map);
  a.contourLabels = ContourLabels(a.map, a.contours);
}

}  // namespace

double MeasurementAnalysis::lineValue(int row) const
{
  return LineValueOfRow(linear.line, row);
}

double MeasurementAnalysis::currentMean() const
{
  return record ? record->stats.mean : linear.currentMean;
}

const RangeStatistics& MeasurementAnalysis::shownStatistics() const
{
  return record ? record->stats : statistics;
}

MapSize MapSizeOf(const MeasurementOptions& options)
{
  return ViewMapSize(options.view, options.grid);
}

void UpdateAnalysis(MeasurementAnalysis& a, const MeasurementGrid& grid,
                    const MeasurementOptions& options, const AnalysisRequest& request)
{
  const unsigned parts = request.parts;
  // Kept with the parts that read the whole file anyway; a record switch must
  // not walk a file of a million counts again.
  if (parts & (StatisticsPart | LinearPart))
    a.records = grid.countRecords();
  // A record is shown only while the file is arranged by record.
  if (!options.arrangeByRecord)
    a.record.reset();
  // The order of the views' rebuild: the statistics, the linear chart, the
  // circular chart (from the linear chart's values), the map, and last the
  // record display (from the same values).
  if (parts & StatisticsPart)
    analyseStatistics(a, grid, options, request);
  if (parts & LinearPart)
    a.linear = ComputeLinearFill(grid, {options.removeTrend, options.stress, options.law}, 0.0);
  if (parts & CircularPart)
    a.circular = ComputeCircularChart(grid, {options.stress, options.law}, a.linear);
  if (parts & MapPart)
    analyseMap(a, grid, options);
  const ZoneLimits& limits = options.zones.inForce(options.stress);
  if (parts & (LinearPart | ZonesPart))
    a.zones = FindZones(grid, a.linear.line, options.zones.step, limits);
  if (parts & (MapPart | ZonesPart))
    a.mapMarks = MapGradientMarks(a.map, options.transpose, options.zones.step,
                                  options.zones.stepAcross, limits.gradient);
  if ((parts & RecordPart) && options.arrangeByRecord)
    a.record = ComputeRecordDisplay(grid, request.record, {options.stress, options.law},
                                    [&a](int i) { return a.lineValue(i + 1); });
}

MeasurementAnalysis AnalyseMeasurements(const MeasurementGrid& grid,
                                        const MeasurementOptions& options,
                                        const AnalysisRequest& request)
{
  MeasurementAnalysis a;
  UpdateAnalysis(a, grid, options, request);
  return a;
}
