// Prints how long the zones and the counts outside the limits of 100 000
// counts take (target: 20 ms), and the gradient marks of a 999 x 99 map
// (target: 30 ms), as medians of several runs. The zones are timed alone and
// as the window recomputes them when the limits change (the zones part of the
// analysis over a line already filled); a second file whose every step lies a
// rounding error below the gradient limit times the close calls, where values
// are compared to 9 significant digits. No display is needed: bench_zones

#include "analysis/zones.h"
#include "analysis/map_grid.h"
#include "analysis/measurement_analysis.h"
#include "analysis/test_statistics_grid.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Counts = 100000;
constexpr int RecordLength = 1000;  // a scan along a weld, then a separator
constexpr int MapColumns = 999;
constexpr int MapLines = 99;
constexpr int Rounds = 11;

QString brText(double v)
{
  v = std::clamp(v, 0.4, 19.99);
  return QString::number(v, 'f', 2).rightJustified(5, u'0').replace(u'.', u',');
}

// Scans of a welded plate: a drift, noise, and every 97th count a weld seam
// where the field jumps for a few counts.
QStringList weldCells()
{
  QStringList cells;
  cells.reserve(Counts + Counts / RecordLength);
  for (int k = 0; k < Counts; ++k) {
    if (k > 0 && k % RecordLength == 0)
      cells << QString();
    const int inSeam = k % 97;
    const double seam = inSeam < 4 ? 4.0 * std::sin(inSeam * 0.8) : 0.0;
    cells << brText(6 + (k % RecordLength) / 400.0 + 0.2 * std::sin(k * 12.9898) + seam);
  }
  return cells;
}

// Every step changes by 0,10 mT, which the numbers hold as a hair below or
// above 0.1: each is a close call against a gradient limit of 0,1.
QStringList closeCallCells()
{
  QStringList cells;
  cells.reserve(Counts);
  for (int k = 0; k < Counts; ++k)
    cells << (k % 2 ? QStringLiteral("00,30") : QStringLiteral("00,20"));
  return cells;
}

// A plate with two concentrations, as bench_map draws it.
QStringList plateCells()
{
  QStringList cells;
  cells.reserve(qsizetype{MapColumns} * MapLines);
  for (int k = 0; k < MapColumns * MapLines; ++k) {
    const double x = k / MapLines;
    const double z = k % MapLines;
    cells << brText(6 + x / 250 + 3 * std::sin(z / 9.0) +
                    7 * std::exp(-((x - 300) * (x - 300) + (z - 40) * (z - 40)) / 400.0) +
                    5 * std::exp(-((x - 720) * (x - 720) + (z - 70) * (z - 70)) / 900.0) +
                    0.3 * std::sin(k * 12.9898));
  }
  return cells;
}

double medianMs(const std::function<void()>& run)
{
  std::vector<double> ms;
  for (int round = 0; round < Rounds; ++round) {
    QElapsedTimer t;
    t.start();
    run();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void benchZones(const char* name, const QStringList& cells, const ZoneLimits& limits)
{
  MeasurementGrid grid;
  fillGrid(grid, cells);
  MeasurementOptions options;
  options.zones.step = 1.0;
  options.zones.mT = limits;
  AnalysisRequest line;
  line.parts = LinearPart;
  MeasurementAnalysis a = AnalyseMeasurements(grid, options, line);
  ZoneFindings f;
  const double alone =
      medianMs([&] { f = FindZones(grid, a.linear.line, options.zones.step, limits); });
  AnalysisRequest zones;
  zones.parts = ZonesPart;
  const double analysis = medianMs([&] { UpdateAnalysis(a, grid, options, zones); });
  std::printf("%-34s %7lld %9.2f ms %9.2f ms %7lld %8lld  %s\n", name,
              static_cast<long long>(cells.size()), alone, analysis,
              static_cast<long long>(f.zones.size()), static_cast<long long>(f.outside.size()),
              qPrintable(ZoneVerdictWord(f.verdict)));
}

void benchMapMarks(bool transpose)
{
  MeasurementGrid grid;
  fillGrid(grid, plateCells());
  MapOptions o;
  o.size = {MapColumns, MapLines};
  o.transpose = transpose;
  const MapSeries map = ComputeMapSeries(grid, o);
  QVector<bool> marks;
  const double ms =
      medianMs([&] { marks = MapGradientMarks(map, transpose, 1.0, 2.0, std::optional(1.0)); });
  std::printf("%-34s %7d %9.2f ms %12s %7lld\n",
              transpose ? "map marks 999 x 99, transposed" : "map marks 999 x 99",
              MapColumns * MapLines, ms, "",
              static_cast<long long>(std::count(marks.cbegin(), marks.cend(), true)));
}

}  // namespace

int main()
{
  std::printf(
      "medians of %d rounds; targets: zones of 100 000 counts <= 20 ms, "
      "map marks of 999 x 99 <= 30 ms\n",
      Rounds);
  std::printf("%-34s %7s %12s %12s %7s %8s  %s\n", "", "counts", "zones alone", "analysis", "zones",
              "outside", "verdict");
  ZoneLimits all;
  all.gradient = 1.5;
  all.upper = 9.5;
  all.lower = 5.0;
  benchZones("weld scans, K, upper and lower", weldCells(), all);
  ZoneLimits gradient;
  gradient.gradient = 0.1;
  benchZones("every step a close call to K", closeCallCells(), gradient);
  std::printf("%-34s %7s %12s %12s %7s\n", "", "nodes", "marks", "", "marked");
  benchMapMarks(false);
  benchMapMarks(true);
  return 0;
}
