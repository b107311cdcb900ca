// Prints what the tool's drawing commands cost on large files, whole process:
// `rz37m-tool picture --view circular` against `--view linear` of the same
// 10^6 counts (run alternately, PNG and PDF), and the report of 10^5 counts
// (time and file size). Two shapes of data: a noisy wave, and counts spread
// over the whole scale (every pixel of the band covered). Runs on the
// offscreen platform: bench_tool_pictures [PAIRS]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int RecordLength = 50;

// Br in hundredths of mT for count i of n.
int wave(int i, int n)
{
  const double noise = ((i * 7919) % 101 - 50) / 50.0;  // -1..1, repeatable
  return static_cast<int>(std::lround(100.0 * (10.0 + 4.0 * std::sin(i * 9.0 / n) + noise)));
}

int spread(int i, int)
{
  return 40 + (i * 37) % 1940;
}

bool writeCounts(const QString& path, int n, int (*cents)(int, int))
{
  QByteArray out;
  out.reserve(static_cast<qsizetype>(n) * 17);
  char line[32];
  for (int i = 0; i < n; ++i) {
    if (i > 0 && i % RecordLength == 0)
      out += QByteArray(14, ' ') + "\r\n";
    const int c = i == n / 3 ? 1990 : cents(i, n);
    std::snprintf(line, sizeof line, "%02d:%02d:%02d;%02d,%02d\r\n", (i / 3600) % 24, (i / 60) % 60,
                  i % 60, c / 100, c % 100);
    out += line;
  }
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

double runMs(const QStringList& args)
{
  QProcess p;
  p.setProgram(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"));
  p.setArguments(args);
  p.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  p.start();
  if (!p.waitForFinished(300000) || p.exitCode() != 0)
    std::printf("  FAILED: rz37m-tool %s\n", qPrintable(args.join(' ')));
  return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void pictures(const QString& file, const QString& out, const char* ext, int pairs)
{
  std::vector<double> linear;
  std::vector<double> circular;
  const QString picture = out + QLatin1Char('.') + QLatin1String(ext);
  qint64 linearBytes = 0;
  for (int i = 0; i < pairs; ++i) {
    linear.push_back(runMs({"picture", file, picture, "--view", "linear"}));
    linearBytes = QFileInfo(picture).size();
    circular.push_back(runMs({"picture", file, picture, "--view", "circular"}));
  }
  std::printf(
      "  picture %-4s linear %8.0f ms (%lld bytes)  circular %8.0f ms (%lld bytes)  "
      "circular/linear %.2f\n",
      ext, median(linear), static_cast<long long>(linearBytes), median(circular),
      static_cast<long long>(QFileInfo(picture).size()), median(circular) / median(linear));
}

void report(const QString& file, const QString& out, int pairs)
{
  std::vector<double> times;
  for (int i = 0; i < pairs; ++i)
    times.push_back(runMs({"report", file, out}));
  std::printf("  report %8.0f ms  %lld bytes\n", median(times),
              static_cast<long long>(QFileInfo(out).size()));
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  QTemporaryDir dir;
  const struct {
    const char* name;
    int (*cents)(int, int);
  } shapes[] = {{"noisy wave", wave}, {"spread over the scale", spread}};
  for (const auto& shape : shapes) {
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    const QString small = dir.filePath(QStringLiteral("small.csv"));
    if (!writeCounts(big, 1000000, shape.cents) || !writeCounts(small, 100000, shape.cents))
      return 1;
    std::printf("%s, 10^6 counts (median of %d, run alternately):\n", shape.name, pairs);
    pictures(big, dir.filePath(QStringLiteral("p")), "png", pairs);
    pictures(big, dir.filePath(QStringLiteral("p")), "pdf", pairs);
    std::printf("%s, 10^5 counts:\n", shape.name);
    report(small, dir.filePath(QStringLiteral("r.pdf")), pairs);
  }
  return 0;
}
