// Prints how long comparing two surveys of 100 000 counts each takes in the
// core (target: at most 50 ms): both files filled as the linear chart plots
// them and paired count by count, for trend and stress off and on; and the
// pairing alone, as the window runs it when the current file's line is
// already computed. No display is needed: bench_compare

#include "analysis/comparison.h"
#include "analysis/test_statistics_grid.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Counts = 100000;
constexpr int RecordLength = 1000;
constexpr int Rounds = 9;

QString brText(double v)
{
  v = std::clamp(v, 0.0, 19.99);
  return QString::number(v, 'f', 2).rightJustified(5, u'0').replace(u'.', u',');
}

// A pipe scanned in records of 1000 counts; the repeat survey has grown a few
// stress concentrations and, every tenth record, one count fewer, so the
// pairing meets unpaired counts too.
QStringList surveyCells(bool repeat)
{
  QStringList cells;
  cells.reserve(Counts + Counts / RecordLength);
  int placed = 0;
  for (int record = 0; placed < Counts; ++record) {
    const int length = repeat && record % 10 == 9 ? RecordLength - 1 : RecordLength;
    for (int i = 0; i < length && placed < Counts; ++i, ++placed) {
      double v = 6 + 3 * std::sin(i / 40.0) + 0.3 * std::sin(placed * 12.9898);
      if (repeat)
        v += 2.5 * std::exp(-((i - 300) * (i - 300)) / 200.0) + 0.05 * std::cos(placed * 7.1);
      cells << brText(v);
    }
    cells << QString();
  }
  return cells;
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main()
{
  MeasurementGrid base;
  MeasurementGrid current;
  fillGrid(base, surveyCells(false));
  fillGrid(current, surveyCells(true));
  StressLaw law;  // St_3_flat
  law.StressZeroBr = 0.62;
  law.StressSlope = 350.0 / (2.00 - 0.62);

  std::printf("two surveys of %d counts in records of %d (grids of %d and %d rows)\n", Counts,
              RecordLength, base.RowCount(), current.RowCount());
  std::printf("medians of %d rounds; target: comparing at most 50 ms\n", Rounds);
  std::printf("%-18s %12s %12s %9s %9s %12s\n", "options", "comparing", "pairing", "pairs",
              "unpaired", "over");
  const double limits[] = {1.0, 1.0, 100.0, 100.0};  // mT, mT, MPa, MPa
  for (int variant = 0; variant < 4; ++variant) {
    const LinearFillOptions o{(variant & 1) != 0, (variant & 2) != 0, law};
    const LinearFill currentFill = ComputeLinearFill(current, o, 0.0);
    const LinearFill baseFill = ComputeLinearFill(base, o, 0.0);
    std::vector<double> whole;
    std::vector<double> pairing;
    Comparison c;
    for (int round = 0; round < Rounds; ++round) {
      QElapsedTimer t;
      t.start();
      c = CompareSurveys(base, current, o, limits[variant]);
      whole.push_back(t.nsecsElapsed() / 1e6);
      t.restart();
      const Comparison p =
          CompareLines(base, baseFill.line, current, currentFill.line, limits[variant]);
      pairing.push_back(t.nsecsElapsed() / 1e6);
      if (p.pairs.size() != c.pairs.size() || p.over != c.over)
        std::printf("the pairing alone differs from the whole comparison\n");
    }
    const char* names[] = {"plain", "trend", "stress", "trend and stress"};
    std::printf("%-18s %9.2f ms %9.2f ms %9lld %9d %12d\n", names[variant], median(whole),
                median(pairing), static_cast<long long>(c.pairs.size()), c.unpaired, c.over);
  }
  return 0;
}
