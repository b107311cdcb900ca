#pragma once
// Limits and stress-concentration zones. The values are those the linear chart
// plots (Br in mT or stress in MPa, trend removed when that is on). Where the
// field changes fast between neighbouring counts of one record, stress
// concentrates: the gradient of a step from count a to the next count b of its
// record is K = |v(b) - v(a)| / step, step being the distance between counts
// in mm (1 when unknown, K is then per count). A zone is a longest run of steps
// of one record whose K reaches the gradient limit. A count is outside the
// limits when its value is above the upper limit or below the lower one.
// The window, the report and the tool all take their figures from here.

#include "analysis/linear_fill.h"
#include "analysis/map_grid.h"
#include "analysis/zone_limits.h"
#include "data/measurement_grid.h"

#include <QString>
#include <QVector>

#include <optional>

struct GradientZone {
  int record = 1;    // as the navigator numbers records, from 1
  int firstRow = 0;  // grid row of the first count of the first step
  int lastRow = 0;   // grid row of the second count of the last step
  double kMax = 0.0;
  int atRow = 0;        // grid row of the first count of the first step with kMax
  double maxAbs = 0.0;  // the largest |value| of the zone's counts
};

struct OutsideCount {
  int record = 1;
  int row = 0;
  double value = 0.0;
};

enum class ZoneVerdict { None, Within, Indications, Outside };

struct ZoneFindings {
  QVector<GradientZone> zones;    // in record order, then position order
  QVector<OutsideCount> outside;  // the same order
  ZoneVerdict verdict = ZoneVerdict::None;
  bool limitsSet = false;
};

// The count number the grid gives the count of a grid row.
inline int CountNumberOfRow(int row)
{
  return row - 1;
}

// Whether two numbers agree to 9 significant digits.
bool AgreeTo9Digits(double a, double b);

// The zones and outside counts of the grid, from the linear chart's line
// (point i stands for grid row i + 1; a null point has no value, and no step
// crosses it). A step that is not a number above 0 counts as 1.
ZoneFindings FindZones(const MeasurementGrid& grid, const SeriesPoints& line, double step,
                       const ZoneLimits& limits);

// "No limits set", "Outside the limits: N counts", "Stress concentration
// zones: N" or "Within the limits".
QString ZoneVerdictText(const ZoneFindings& findings);
// none, within, indications or outside: the tool's word.
QString ZoneVerdictWord(ZoneVerdict verdict);

// The marks of a map: one flag per node of the closed grid (index
// z * closedColumns + x), set where a step between neighbouring nodes that
// touches it reaches the gradient limit. Along a run of the fill order (x when
// transposed, z otherwise) the nodes are `step` apart, between runs
// `stepAcross`; holes are left out. A closing node and the node it repeats
// carry the same mark. Empty when no gradient limit is set or the map was not
// built.
QVector<bool> MapGradientMarks(const MapSeries& map, bool transpose, double step, double stepAcross,
                               std::optional<double> gradientLimit);
