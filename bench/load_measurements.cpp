// Prints how long a large measurement file takes, in one run: a file of 100 000
// counts in records of 50 is read by the bare reader program (the baseline),
// loaded into the grid, and shown (entering measurement mode: statistics, the
// linear chart fill, the record navigator); then the navigator is moved from
// record to record, and the resident memory growth is read. Runs on the
// offscreen platform: QT_QPA_PLATFORM=offscreen bench_load_measurements

#include "analysis/linear_fill.h"
#include "analysis/measurement_analysis.h"
#include "charts/chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "common/prompts.h"
#include "data/measurement_document.h"
#include "data/measurement_file.h"
#include "run_process.h"
#include "support/main_window_ui.h"
#include "window_fill.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include "bench_window.h"
#include "silent_prompts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 100 000 counts in records of 50 give 1 999 separators and 2 000 records.
constexpr int Counts = 100000;
constexpr int RecordLength = 50;
constexpr int Rounds = 5;

QByteArray twoDigits(int v)
{
  return QByteArray::number(v).rightJustified(2, '0');
}

// Values wander between 0,40 and 19,80 mT, as a scan along a weld does.
bool writeFile(const QString& path)
{
  QByteArray text;
  // Each count line is 16 bytes ("hh:mm:ss;dd,dd\r\n"), and separators are reckoned at the same
  // size.
  text.reserve((Counts + Counts / RecordLength) * 16);
  int second = 0;
  for (int i = 0; i < Counts; ++i) {
    if (i > 0 && i % RecordLength == 0)
      text += SeparatorLine + "\r\n";
    // Values span 40 to 1 980 hundredths; the record term shifts the pattern from record to
    // record. For i = 1: 7919 % 1941 = 155, giving 195, written "01,95".
    const int hundredths = 40 + (i * 7919 + (i / RecordLength) * 104729) % 1941;
    const int s = second++;
    // Hours wrap at a day: the last count, s = 99 999, is written 03:46:39.
    text += twoDigits(s / 3600 % 24) + ':' + twoDigits(s / 60 % 60) + ':' + twoDigits(s % 60) +
            ';' + twoDigits(hundredths / 100) + ',' + twoDigits(hundredths % 100) + "\r\n";
  }
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

double msSince(const QElapsedTimer& t)
{
  return t.nsecsElapsed() / 1e6;
}

// Takes a copy and returns the upper middle element for an even count; the vector must not be
// empty.
double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Reads the Linux process status; the value is in kB, and -1 comes back when the file or the VmRSS
// line is missing.
long residentKb()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The baseline: the bare reader program (bench_bare_reader) on the same file,
// a whole process, run alternately with our load.
double bareReader(const QString& path)
{
  const ProcessRun run = runProcess({BARE_READER, path.toStdString()});
  // The wall time of the whole child process in ms, or -1 when it exits with an error.
  return run.exitCode == 0 ? run.ms : -1;
}

struct LoadTimes {
  double load = 0;   // file into the grid
  double enter = 0;  // entering measurement mode
};

// The load figure covers both the file read and handing the rows to the document; a failed read
// returns -1 for both, which main checks.
LoadTimes loadAndEnter(WindowUnderTest& form, const QString& path)
{
  LoadTimes times;
  QElapsedTimer t;
  t.start();
  MeasurementFileError error;
  auto rows = readMeasurementFile(path, &error);
  if (!rows)
    return {-1, -1};
  form.document().loadMeasurements(std::move(*rows), DataOrigin::fromFile(path));
  times.load = msSince(t);
  t.restart();
  form.Windows.showLoadedMeasurements(QStringLiteral("bench"));
  times.enter = msSince(t);
  return times;
}

void printFigure(const char* what, double ms, double target)
{
  std::printf("%-52s %9.2f ms   (target < %g ms%s)\n", what, ms, target,
              ms < target ? "" : ", OVER");
}

void navigate(WindowUnderTest& form)
{
  // The first trigger runs only when N35 is unchecked; the trigger at the end runs unconditionally
  // and toggles it once more.
  if (!form.N35->isChecked())
    form.N35->trigger();
  std::vector<double> moves;
  std::vector<double> drawn;
  const int records = form.ScrollBar7->maximum();
  QElapsedTimer t;
  // About 40 evenly spaced moves starting at record 2: with 2 000 records the step is 50, so k
  // runs 2, 52, … 1 952, which is 40 moves.
  for (int k = 2; k <= records; k += records / 40) {
    t.start();
    // Moving the navigator and redrawing the chart are timed apart, so the record display and the
    // painting show up as separate figures.
    form.ScrollBar7->setValue(k);
    moves.push_back(msSince(t));
    t.restart();
    form.Chart1->replot();
    drawn.push_back(msSince(t));
  }
  std::printf("navigator: %zu moves over %d records\n", moves.size(), records);
  printFigure("  record display, median", median(moves), 5);
  printFigure("  record display, slowest", *std::max_element(moves.begin(), moves.end()), 5);
  std::printf("%-52s %9.2f ms\n", "  redraw of the record's chart, median", median(drawn));
  form.N35->trigger();
}

}  // namespace

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QTemporaryDir dir;
  ProgramFolder::setOverride(dir.path());
  const QString path = dir.filePath(QStringLiteral("large.csv"));
  if (!dir.isValid() || !writeFile(path)) {
    std::fprintf(stderr, "cannot write the test file in %s\n", qPrintable(dir.path()));
    return 1;
  }
  BenchWindow<SilentPrompts> bench;
  WindowUnderTest& form = bench.form;
  app.processEvents();

  // Memory is read before the first round and after that round only, so the growth is that of one
  // loaded file, not of the later reloads.
  const long rssBefore = residentKb();
  std::vector<double> bare, load, enter, total;
  long rssAfter = 0;
  for (int round = 0; round < Rounds; ++round) {
    // The baseline and the load alternate each round, so both see the same machine state.
    bare.push_back(bareReader(path));
    const LoadTimes t = loadAndEnter(form, path);
    if (t.load < 0) {
      std::fprintf(stderr, "the test file did not load\n");
      return 1;
    }
    load.push_back(t.load);
    enter.push_back(t.enter);
    total.push_back(t.load + t.enter);
    if (round == 0)
      rssAfter = residentKb();
  }
  std::printf("file: %d counts in records of %d, %d grid rows, %d records\n", Counts, RecordLength,
              form.Grid.RowCount(), form.Analysis().records);
  std::printf("medians of %d rounds\n", Rounds);
  std::printf("%-52s %9.2f ms\n", "bare reader process (baseline)", median(bare));
  std::printf("%-52s %9.2f ms\n", "load into the grid", median(load));
  std::printf("%-52s %9.2f      (target <= 3)\n", "  ratio load / baseline",
              median(load) / median(bare));
  std::printf("%-52s %9.2f ms\n", "enter measurement mode (statistics, chart fill)", median(enter));
  printFigure("load + enter measurement mode", median(total), 300);

  QElapsedTimer t;
  t.start();
  form.Chart1->replot();
  std::printf("%-52s %9.2f ms\n", "first redraw of the whole file", msSince(t));

  t.restart();
  // A copy of the window's analysis, asked only for statistics over every grid row, to time that
  // part alone.
  MeasurementAnalysis analysis = form.Analysis();
  AnalysisRequest whole;
  whole.parts = StatisticsPart;
  whole.statisticsLastRow = form.Grid.RowCount() - 1;
  UpdateAnalysis(analysis, form.Grid, form.document().options(), whole);
  form.Label2->setText(analysis.statisticsLabel);
  std::printf("%-52s %9.2f ms\n", "  of which: statistics of the whole file", msSince(t));
  t.restart();
  // The fill is computed only to time it; its result is not used.
  const LinearFill fill = ComputeLinearFill(form.Grid, {}, 0.0);
  std::printf("%-52s %9.2f ms\n", "  of which: computing the chart's series", msSince(t));
  t.restart();
  fillLinearChart(form, analysis);
  std::printf("%-52s %9.2f ms\n", "  of which: the chart fill with handing over", msSince(t));

  // Trend removal and stress are switched on for one timed fill, then both are switched off and
  // the chart is refilled, so the navigator runs on the plain chart.
  form.document().setRemoveTrend(true);
  form.document().setStress(true);
  t.restart();
  fillLinearChart(form, analysis);
  std::printf("%-52s %9.2f ms\n", "chart fill with trend removal and stress", msSince(t));
  form.document().setRemoveTrend(false);
  form.document().setStress(false);
  fillLinearChart(form, analysis);

  navigate(form);

  // kB to MB from the two VmRSS readings; a failed reading (-1) skews this figure.
  const double growthMb = (rssAfter - rssBefore) / 1024.0;
  std::printf("%-52s %9.1f MB   (target < 60 MB%s)\n", "resident memory growth for the file",
              growthMb, growthMb < 60 ? "" : ", OVER");
  return 0;
}
