// Prints how long the grid's popup commands take on a file of 100 000 counts
// in records of 50, through the window as a user runs them: an insert and a
// delete near the top (every count below is renumbered), a delete of half the
// file, marking and unmarking every count, and stretching over half the file.
// Each command's own time and the repaint after it are printed apart; the
// edits run once with "Arrange by record" off and once on. Edit > Undo of a
// delete is timed the same way, and the history's undo alone, without the
// window's rebuild, on a grid of its own. Runs on the
// offscreen platform: QT_QPA_PLATFORM=offscreen bench_count_editing

#include "bench_window.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "data/edit_history.h"
#include "data/measurement_grid.h"
#include "shell/grid_view.h"
#include "silent_prompts.h"
#include "support/main_window_ui.h"
#include "window_fill.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Counts = 100000;
constexpr int RecordLength = 50;
constexpr int Rounds = 5;
constexpr double TargetMs = 300;  // as long as a whole load may take
// The history's undo of a delete; through the window the undo runs the same
// rebuild as the edit and has the edit's target.
constexpr double UndoTargetMs = 100;
// "Delete count(s)" of one count, the window redrawn after it.
constexpr double OneDeleteTargetMs = 60;

QVector<GridRow> countRows()
{
  QVector<GridRow> rows(2);
  rows[0].cell = {TimeHeader, BrHeader};
  rows.reserve(Counts + Counts / RecordLength + 2);
  for (int i = 0; i < Counts; ++i) {
    if (i > 0 && i % RecordLength == 0)
      rows.append(GridRow{});
    const int hundredths = 40 + (i * 7919) % 1941;
    const QString br = QStringLiteral("%1,%2")
                           .arg(hundredths / 100, 2, 10, QLatin1Char('0'))
                           .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    rows.append(
        GridRow{{MeasurementGrid::countNumberCell(rows.size(), QStringLiteral("10:42:05")), br}});
  }
  return rows;
}

void load(WindowUnderTest& form)
{
  form.document().loadMeasurements(countRows(), DataOrigin());
  form.StringGrid1->setEnabled(true);
  form.Windows.showLoadedMeasurements(QStringLiteral("bench"));
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Timing {
  double command = 0;  // the handler: the grid, the navigator, the series
  double drawn = 0;    // then the window's repaint of what changed
  double cpu = 0;      // the thread's processor time for both: on a busy machine
                       // the wall times above grow with the others' load
};

double threadCpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The command on rows top..bottom of a freshly loaded grid, Rounds times.
Timing timeCommand(QApplication& app, WindowUnderTest& form, QAction* command, int top, int bottom)
{
  std::vector<double> ms;
  std::vector<double> drawn;
  std::vector<double> cpu;
  for (int round = 0; round < Rounds; ++round) {
    load(form);
    form.StringGrid1->selectGridRows(top, bottom);
    app.processEvents();
    QElapsedTimer t;
    const double cpuStart = threadCpuMs();
    t.start();
    command->trigger();
    ms.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    app.processEvents();
    drawn.push_back(t.nsecsElapsed() / 1e6);
    cpu.push_back(threadCpuMs() - cpuStart);
  }
  return {median(ms), median(drawn), median(cpu)};
}

void print(const char* what, Timing t)
{
  std::printf("%-50s %8.2f ms (target < %g ms%s), repaint %8.2f ms, with the repaint %8.2f ms\n",
              what, t.command, TargetMs, t.command < TargetMs ? "" : ", OVER", t.drawn,
              t.command + t.drawn);
}

// Edit > Undo of "Delete count(s)" on rows top..bottom of a freshly loaded grid.
Timing timeUndo(QApplication& app, WindowUnderTest& form, int top, int bottom)
{
  std::vector<double> ms;
  std::vector<double> drawn;
  for (int round = 0; round < Rounds; ++round) {
    load(form);
    form.StringGrid1->selectGridRows(top, bottom);
    form.MenuItem17->trigger();
    app.processEvents();
    QElapsedTimer t;
    t.start();
    form.Undo1->trigger();
    ms.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    app.processEvents();
    drawn.push_back(t.nsecsElapsed() / 1e6);
  }
  return {median(ms), median(drawn)};
}

// The history's undo alone, on a grid no view shows.
double timeHistoryUndo(int top, int bottom)
{
  std::vector<double> ms;
  for (int round = 0; round < Rounds; ++round) {
    MeasurementGrid grid;
    grid.replaceRows(countRows());
    EditHistory history(grid);
    history.deleteCounts(top, bottom);
    QElapsedTimer t;
    t.start();
    history.undo();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return median(ms);
}

void printHistoryUndo(const char* what, double ms)
{
  std::printf("%-50s %8.2f ms (target < %g ms%s)\n", what, ms, UndoTargetMs,
              ms < UndoTargetMs ? "" : ", OVER");
}

}  // namespace

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QTemporaryDir dir;
  ProgramFolder::setOverride(dir.path());
  BenchWindow<SilentPrompts> bench;
  WindowUnderTest& form = bench.form;
  app.processEvents();
  load(form);
  const int rows = form.Grid.RowCount();
  std::printf("grid: %d counts in records of %d, %d rows; medians of %d rounds\n", Counts,
              RecordLength, rows, Rounds);

  // What every insert and delete rebuilds besides the grid and the navigator.
  QElapsedTimer part;
  MeasurementAnalysis analysis = form.Analysis();
  part.start();
  fillLinearChart(form, analysis);
  std::printf("%-58s %9.2f ms\n", "of which: the linear chart's fill", part.nsecsElapsed() / 1e6);
  part.restart();
  fillCircularChart(form, analysis);
  std::printf("%-58s %9.2f ms\n", "of which: the circular chart's fill", part.nsecsElapsed() / 1e6);
  part.restart();
  buildMapSeries(form, analysis);
  std::printf("%-58s %9.2f ms\n", "of which: the map series", part.nsecsElapsed() / 1e6);

  for (const bool arranged : {false, true}) {
    if (form.N35->isChecked() != arranged)
      form.N35->trigger();
    std::printf("\"Arrange by record\" %s\n", arranged ? "on" : "off");
    print("  Insert separator at count 2", timeCommand(app, form, form.MenuItem16, 3, 3));
    const Timing one = timeCommand(app, form, form.MenuItem17, 3, 3);
    print("  Delete count(s): one count, count 2", one);
    std::printf("%-50s %8.2f ms (target <= %g ms%s), processor time %8.2f ms\n",
                "    the same with the window redrawn", one.command + one.drawn, OneDeleteTargetMs,
                one.command + one.drawn <= OneDeleteTargetMs ? "" : ", OVER", one.cpu);
    print("  Delete count(s): the first half of the file",
          timeCommand(app, form, form.MenuItem17, 2, rows / 2));
    print("  Undo delete 1 count: count 2", timeUndo(app, form, 3, 3));
    print("  Undo delete of the first half of the file", timeUndo(app, form, 2, rows / 2));
  }
  if (form.N35->isChecked())
    form.N35->trigger();
  print("Select on graph: every count", timeCommand(app, form, form.MenuItem13, 2, rows - 1));
  form.StringGrid1->selectGridRows(2, rows - 1);
  form.MenuItem13->trigger();
  QElapsedTimer t;
  t.start();
  form.MenuItem15->trigger();
  const double unmark = t.nsecsElapsed() / 1e6;
  t.restart();
  app.processEvents();
  print("Disable all selections, every count marked", {unmark, t.nsecsElapsed() / 1e6});
  print("Stretch on graph: the second half of the file",
        timeCommand(app, form, form.MenuItem11, rows / 2, rows - 1));
  printHistoryUndo("History alone: undo delete 1 count, count 2", timeHistoryUndo(3, 3));
  printHistoryUndo("History alone: undo delete of the first half", timeHistoryUndo(2, rows / 2));
  return 0;
}
