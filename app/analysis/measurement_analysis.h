#pragma once
// Everything the views show, computed in one place from the measurements and
// the options: the statistics of the range on display and the record count,
// the linear chart's series, the circular chart of the whole file, the record
// the navigator shows, and the map with its level lines. The parts are
// computed in a fixed order, each from the parts before it (the circular chart
// and the record display take the linear chart's values, so trend removal and
// the stress conversion carry over); no view reads another view's drawing.

#include "analysis/circular_points.h"
#include "analysis/contour_trace.h"
#include "analysis/linear_fill.h"
#include "analysis/map_grid.h"
#include "analysis/record_display.h"
#include "analysis/statistics.h"
#include "analysis/view_options.h"
#include "analysis/zones.h"
#include "data/measurement_grid.h"

#include <QVector>

#include <optional>

// The parts of the analysis, in the order they are computed.
enum AnalysisPart : unsigned {
  StatisticsPart = 1u << 0,  // the range statistics, their label, the record count
  LinearPart = 1u << 1,      // line, dots and average line of the whole file
  CircularPart = 1u << 2,    // the circular chart of the whole file
  MapPart = 1u << 3,         // the map series, its level lines and their labels
  RecordPart = 1u << 4,      // the record display (with "Arrange by record" only)
  // The zones and outside counts (also computed with the linear chart) and the
  // map's gradient marks (also computed with the map).
  ZonesPart = 1u << 5,
  AllParts = StatisticsPart | LinearPart | CircularPart | MapPart | RecordPart | ZonesPart,
};

// What is on display that changes what is computed, and which parts to compute.
struct AnalysisRequest {
  unsigned parts = AllParts;
  // The rows the statistics cover; a last row below 0 means the grid's last row.
  int statisticsFirstRow = 2;
  int statisticsLastRow = -1;
  // The rows are a selection stretched over the chart: without a count among
  // them the figures are zeros, not the edges of the scale.
  bool selection = false;
  // The record the navigator shows (1-based).
  int record = 1;
};

struct MeasurementAnalysis {
  // StatisticsPart.
  RangeStatistics statistics{0.0, 0.0, 0.0, 1, 0};  // of the requested rows; zeros before any
  QString statisticsLabel;
  int statisticsFirstRow = 2;
  int statisticsLastRow = 1;
  // The file's records: 1 + the separators from row 2 on (the statistics and
  // the linear chart keep it).
  int records = 0;
  // LinearPart. Its currentMean is the mean of the file's last record.
  LinearFill linear;
  // CircularPart.
  CircularChart circular;
  // MapPart.
  MapSeries map;
  ContourLines contours;
  QVector<ContourLabel> contourLabels;
  // ZonesPart: the zones of the linear chart's values, and the map's marks
  // (empty without a gradient limit).
  ZoneFindings zones;
  QVector<bool> mapMarks;
  // RecordPart: present while "Arrange by record" is on.
  std::optional<RecordDisplay> record;

  // The value the linear chart draws for grid row `row` (trend removed, in the
  // unit in force); NaN where the line holds no value for it.
  double lineValue(int row) const;
  // The mean the views last showed: the record's when a record is shown, else
  // the mean of the file's last record.
  double currentMean() const;
  // The figures the statistics label shows: the record's while one is shown.
  const RangeStatistics& shownStatistics() const;
};

// The map size of the view in `options` (1 x 1 for the linear and circular views).
MapSize MapSizeOf(const MeasurementOptions& options);
// What the map is computed with, from the options.
MapOptions MapOptionsOf(const MeasurementOptions& options);

// Computes every part of the analysis.
MeasurementAnalysis AnalyseMeasurements(const MeasurementGrid& grid,
                                        const MeasurementOptions& options,
                                        const AnalysisRequest& request = {});

// Recomputes the requested parts of `analysis` in their order and keeps the
// others as they are; a part computed from another takes that one as it now
// stands (the record display takes the line last computed).
void UpdateAnalysis(MeasurementAnalysis& analysis, const MeasurementGrid& grid,
                    const MeasurementOptions& options, const AnalysisRequest& request);
