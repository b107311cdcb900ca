#include "analysis/comparison_views.h"

#include "analysis/circular_points.h"
#include "analysis/zones.h"
#include "common/formats.h"

#include <algorithm>
#include <cmath>

namespace {

// The pairs of grid rows first..end - 1: the pairs come in row order.
template <class Visit>
void forPairsIn(const Comparison& c, int first, int end, Visit visit)
{
  const auto from =
      std::lower_bound(c.pairs.cbegin(), c.pairs.cend(), first,
                       [](const ComparisonPair& p, int row) { return p.currentRow < row; });
  for (auto it = from; it != c.pairs.cend() && it->currentRow < end; ++it)
    visit(*it);
}

}  // namespace

SeriesPoints PairLine(const Comparison& c, PairValue value)
{
  SeriesPoints p;
  p.reserve(static_cast<int>(c.pairs.size()) * 2);
  int previousRow = -1;
  for (const ComparisonPair& pair : c.pairs) {
    if (previousRow >= 0 && pair.currentRow != previousRow + 1)
      p.addNull(CountNumberOfRow(previousRow + 1));
    p.add(CountNumberOfRow(pair.currentRow), value == PairValue::Base ? pair.base : pair.delta);
    previousRow = pair.currentRow;
  }
  return p;
}

SeriesPoints OverLimitPoints(const Comparison& c)
{
  SeriesPoints p;
  p.reserve(c.over);
  for (const ComparisonPair& pair : c.pairs)
    if (pair.over)
      p.add(CountNumberOfRow(pair.currentRow), pair.delta);
  return p;
}

ValueRange ChangeAxis(const Comparison& c, int first, int end)
{
  double largest = 0.0;
  forPairsIn(c, first, end, [&](const ComparisonPair& p) {
    if (std::isfinite(p.delta))
      largest = std::max(largest, std::abs(p.delta));
  });
  const double half = std::max(0.1, largest * 1.1);
  return {-half, half};
}

QVector<PolarPoint> ChangePolarPoints(const Comparison& c, int first, int end, bool overOnly)
{
  QVector<PolarPoint> out;
  const int places = std::max(1, end - first);
  forPairsIn(c, first, end, [&](const ComparisonPair& p) {
    if (overOnly && !p.over)
      return;
    out.append({static_cast<double>(CircularAngle(p.currentRow - first, places)), p.delta,
                numfmt::general(p.delta, 6)});
  });
  return out;
}

double MeanChange(const Comparison& c, int first, int end)
{
  double sum = 0.0;
  int n = 0;
  forPairsIn(c, first, end, [&](const ComparisonPair& p) {
    sum += p.delta;
    ++n;
  });
  return n == 0 ? 0.0 : sum / n;
}

ChangeMap ComputeChangeMap(const MeasurementGrid& grid, const Comparison& c,
                           const MapOptions& options)
{
  ChangeMap out;
  out.map = ComputeMapSeries(grid, options, [&c](int row, double* v) {
    const ComparisonPair* p = c.pairAtRow(row);
    if (p)
      *v = p->delta;
    return p != nullptr;
  });
  out.contours = TraceContours(out.map);
  out.labels = ContourLabels(out.map, out.contours);
  // The same layout once more with 1 for a pair over the limit: its nodes,
  // closing nodes included, are the marked ones.
  const MapSeries flags = ComputeMapSeries(grid, options, [&c](int row, double* v) {
    const ComparisonPair* p = c.pairAtRow(row);
    *v = p && p->over ? 1.0 : 0.0;
    return true;
  });
  out.marks.resize(flags.closed.size());
  for (qsizetype i = 0; i < flags.closed.size(); ++i)
    out.marks[i] = flags.closed[i] == 1.0;
  return out;
}
