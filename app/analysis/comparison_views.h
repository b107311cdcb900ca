#pragma once
// What the views draw of a comparison: the base's values or the changes at
// the current file's places, broken where a count has no partner, the pairs
// over the change limit, and a value axis for the changes. The pairs come
// from the comparison only; nothing here pairs counts.

#include "analysis/comparison.h"
#include "analysis/contour_trace.h"
#include "analysis/map_grid.h"
#include "analysis/record_display.h"

#include <QVector>

enum class PairValue { Base, Change };

// One point per pair at x = its current count number (the current row - 1),
// with a null point (a break in the line) between pairs whose current counts
// are not next to each other: an unpaired count or a separator between them.
SeriesPoints PairLine(const Comparison& c, PairValue value);

// The pairs whose change reaches the change limit, as (count number, change).
SeriesPoints OverLimitPoints(const Comparison& c);

// An axis for the changes of the pairs in grid rows first..end - 1: symmetric
// around 0 so that growth and loss read alike, a tenth wider than the largest
// change, never narrower than +-0.1 (no change at all still shows a scale).
ValueRange ChangeAxis(const Comparison& c, int first, int end);

// The changes on the circular chart: the pairs in grid rows first..end - 1
// on one turn of end - first places (place = row - first), as the circular
// chart places counts; the label is the change's text. With `overOnly`, only
// the pairs over the change limit.
QVector<PolarPoint> ChangePolarPoints(const Comparison& c, int first, int end, bool overOnly);

// The mean change of the pairs in grid rows first..end - 1 (0 without one).
double MeanChange(const Comparison& c, int first, int end);

// The maps of the changes: each paired count's change at the current file's
// place on the map (`options` as for the values), a hole where a count has no
// partner; the contour lines and their labels; and, per node of the closed
// grid, whether its pair reaches the change limit.
struct ChangeMap {
  MapSeries map;
  ContourLines contours;
  QVector<ContourLabel> labels;
  QVector<bool> marks;
};
ChangeMap ComputeChangeMap(const MeasurementGrid& grid, const Comparison& c,
                           const MapOptions& options);
