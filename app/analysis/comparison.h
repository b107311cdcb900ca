#pragma once
// A repeat survey against an earlier one of the same object. Both files are
// taken as the linear chart plots them (the same trend and stress options,
// applied to each file on its own). The i-th count of record r of the current
// file is paired with the i-th count of record r of the base file; counts of
// either file without a partner are unpaired. The change of a pair is
// current - base, in the unit of the values. The window, the report and the
// tool all take their figures from here.

#include "analysis/linear_fill.h"
#include "data/measurement_grid.h"

#include <QVector>

#include <optional>

struct ComparisonPair {
  int record = 1;      // as the navigator numbers records, from 1
  int currentRow = 0;  // grid row of the count in the current file
  int baseRow = 0;     // grid row of its partner in the base file
  double base = 0.0;   // the values the linear chart plots
  double current = 0.0;
  double delta = 0.0;  // current - base
  bool over = false;   // |delta| reaches the change limit
};

struct Comparison {
  QVector<ComparisonPair> pairs;  // in the current file's order
  int unpaired = 0;               // counts of both files without a partner
  double mean = 0.0;              // of the deltas; 0 without a pair
  int largest = -1;               // index of the first pair of largest |delta|; -1: none
  std::optional<double> changeLimit;
  int over = 0;  // pairs whose |delta| reaches the change limit

  const ComparisonPair* largestPair() const { return largest < 0 ? nullptr : &pairs[largest]; }
  // The pair whose current count is in grid row `row`; nullptr when that
  // count has no partner.
  const ComparisonPair* pairAtRow(int row) const;
};

// Whether a change reaches the limit: |delta| >= limit, a magnitude that
// agrees with the limit to 9 significant digits included.
bool ReachesChangeLimit(double delta, double limit);

// Pairs the counts of two files from the lines their linear charts plot
// (point i stands for grid row i + 1; a null point has no value).
Comparison CompareLines(const MeasurementGrid& base, const SeriesPoints& baseLine,
                        const MeasurementGrid& current, const SeriesPoints& currentLine,
                        std::optional<double> changeLimit);

// The same from the grids, each filled with `options` on its own.
Comparison CompareSurveys(const MeasurementGrid& base, const MeasurementGrid& current,
                          const LinearFillOptions& options, std::optional<double> changeLimit);
