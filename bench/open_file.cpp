// Prints how long opening a large measurement file takes in the window, as
// File > Open file does it: files of 1 000 000 and 10 000 000 counts (records
// of 1 000) are each opened in a fresh process through the real window on the
// offscreen platform. For each: the time from the command to the first
// painted window showing the data, the peak memory of the process, the number
// of progress texts the status bar showed, and the longest time the window
// did not handle events while the file was read. The anchor, run in the same
// process just before, is a bare C++ read of the same file into numbers.
//
//   QT_QPA_PLATFORM=offscreen bench_open_file [counts ...]

#include "bench_window.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "data/measurement_document.h"
#include "data/measurement_file.h"
#include "silent_prompts.h"
#include "support/main_window_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int RecordLength = 1000;

class OpeningPrompts : public SilentPrompts {
 public:
  explicit OpeningPrompts(QString path) : m_path(std::move(path)) {}
  std::optional<QString> openFile(const FileRequest&) override { return m_path; }

 private:
  QString m_path;
};

QByteArray twoDigits(int v)
{
  return QByteArray::number(v).rightJustified(2, '0');
}

bool writeFile(const QString& path, long long counts)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  QByteArray text;
  for (long long i = 0; i < counts; ++i) {
    if (i > 0 && i % RecordLength == 0)
      text += SeparatorLine + "\r\n";
    const int hundredths = 40 + static_cast<int>((i * 7919 + (i / RecordLength) * 104729) % 1941);
    const long long s = i;
    text += twoDigits(int(s / 3600 % 24)) + ':' + twoDigits(int(s / 60 % 60)) + ':' +
            twoDigits(int(s % 60)) + ';' + twoDigits(hundredths / 100) + ',' +
            twoDigits(hundredths % 100) + "\r\n";
    if (text.size() > (1 << 22)) {
      if (f.write(text) != text.size())
        return false;
      text.clear();
    }
  }
  return f.write(text) == text.size();
}

long statusKb(const char* key)
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The anchor: every line read and its Br turned into hundredths, as plainly
// as C++ does it.
double bareRead(const QString& path, long long* sum)
{
  QElapsedTimer t;
  t.start();
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::string line;
  std::vector<int> values;
  while (std::getline(in, line)) {
    if (line.size() >= 14 && line[8] == ';')
      values.push_back((line[9] - '0') * 1000 + (line[10] - '0') * 100 + (line[12] - '0') * 10 +
                       (line[13] - '0'));
  }
  *sum = 0;
  for (int v : values)
    *sum += v;
  return t.nsecsElapsed() / 1e6;
}

int openOnce(QApplication& app, const QString& path)
{
  long long sum = 0;
  const double bare = bareRead(path, &sum);
  const long rssBareKb = statusKb("VmHWM:");

  BenchWindow<OpeningPrompts> bench(path);
  WindowUnderTest& form = bench.form;
  app.processEvents();
  form.window().repaint();
  const long rssWindowKb = statusKb("VmRSS:");

  int progressTexts = 0;
  double readEnded = 0;
  QElapsedTimer t;
  QObject::connect(form.StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
    if (text.startsWith(QStringLiteral(" Opening")) && text.contains(u'%'))
      ++progressTexts;
    if (text.endsWith(QStringLiteral("showing the counts...")))
      readEnded = t.nsecsElapsed() / 1e6;
  });
  // The longest stretch without the event loop running while the file is read.
  QElapsedTimer beat;
  double longestStall = 0;
  QTimer heartbeat;
  heartbeat.setInterval(5);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (form.openingFile())
      longestStall = std::max(longestStall, beat.nsecsElapsed() / 1e6);
    beat.restart();
  });

  t.start();
  beat.start();
  heartbeat.start();
  form.N12->trigger();
  while (form.openingFile())
    app.processEvents(QEventLoop::WaitForMoreEvents);
  const double read = t.nsecsElapsed() / 1e6;
  heartbeat.stop();
  form.window().repaint();
  const double painted = t.nsecsElapsed() / 1e6;
  const bool open = form.document().hasMeasurements();

  std::printf("%s: %d grid rows, %s\n", qPrintable(path), form.Grid.RowCount(),
              open ? "open" : "NOT OPEN");
  std::printf("  %-50s %10.1f ms   (sum %lld)\n", "anchor: bare C++ read into numbers", bare, sum);
  std::printf("  %-50s %10.1f ms\n", "File > Open file until the read ended", readEnded);
  std::printf("  %-50s %10.1f ms\n", "  then the views built", read - readEnded);
  std::printf("  %-50s %10.1f ms\n", "File > Open file to the first painted window", painted);
  std::printf("  %-50s %10.2f\n", "  ratio to the anchor", painted / bare);
  std::printf("  %-50s %10d\n", "progress texts shown in the status bar", progressTexts);
  std::printf("  %-50s %10.1f ms\n", "longest time without events while reading", longestStall);
  std::printf("  %-50s %10.1f MB\n", "peak memory of the process", statusKb("VmHWM:") / 1024.0);
  std::printf("  %-50s %10.1f MB\n", "  of which the window before the file", rssWindowKb / 1024.0);
  std::printf("  %-50s %10.1f MB\n", "  peak before the window (anchor)", rssBareKb / 1024.0);
  std::printf("  status: %s\n", qPrintable(form.StatusBar1->currentMessage()));
  std::fflush(stdout);
  return open ? 0 : 1;
}

// The same file in the window's steps one after another on this thread: the
// read, the rows into the document, the views built, the first paint.
int phases(QApplication& app, const QString& path)
{
  BenchWindow<SilentPrompts> bench;
  WindowUnderTest& form = bench.form;
  app.processEvents();
  QElapsedTimer t;
  t.start();
  MeasurementFileError error;
  auto rows = readMeasurementFile(path, &error);
  const double read = t.nsecsElapsed() / 1e6;
  t.restart();
  form.document().loadMeasurements(std::move(*rows), DataOrigin::fromFile(path));
  const double load = t.nsecsElapsed() / 1e6;
  t.restart();
  form.Windows.showLoadedMeasurements(QStringLiteral("bench"));
  const double enter = t.nsecsElapsed() / 1e6;
  t.restart();
  form.window().repaint();
  const double paint = t.nsecsElapsed() / 1e6;
  std::printf("  phases: read %.1f ms, into the document %.1f ms, views %.1f ms, paint %.1f ms\n",
              read, load, enter, paint);
  return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QStringLiteral("--open"))
    return openOnce(app, args[2]);
  if (args.size() == 3 && args[1] == QStringLiteral("--phases"))
    return phases(app, args[2]);

  QList<long long> sizes;
  for (int i = 1; i < args.size(); ++i)
    sizes.append(args[i].toLongLong());
  if (sizes.isEmpty())
    sizes = {1000000, 10000000};
  QTemporaryDir dir;
  ProgramFolder::setOverride(dir.path());
  int failures = 0;
  for (long long counts : sizes) {
    const QString path = dir.filePath(QStringLiteral("counts_%1.csv").arg(counts));
    if (!writeFile(path, counts)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%lld counts, %.1f MB file\n", counts, QFile(path).size() / 1048576.0);
    std::fflush(stdout);
    // A process of its own for each file, so that its peak memory is its own.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(), {QStringLiteral("--open"), path});
    child.waitForFinished(-1);
    failures += child.exitCode() != 0;
    QFile::remove(path);
  }
  return failures;
}
