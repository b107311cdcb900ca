// Prints what loading a measurement file costs the whole `rz37m-tool stats`
// process against the bare reader (bench_bare_reader) on the same file: both
// run as whole processes, alternately, in pairs; medians of the wall times,
// their ratio and each one's peak memory. Also the start of `stats` on a small
// file. Targets: ratio <= 3 at 10^5 and 10^6 counts, the tool's peak memory
// for 10^6 counts <= 80 MB, `stats` on a small file <= 25 ms.
//   bench_tool_load [pairs]

#include "run_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int RecordLength = 50;

std::string twoDigits(int v)
{
  return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10);
}

// Counts in records of 50, values wandering between 0,40 and 19,80 mT.
bool writeFile(const std::string& path, int counts)
{
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < counts; ++i) {
    if (i > 0 && i % RecordLength == 0)
      out << "              \r\n";
    const int h = 40 + (i * 7919 + (i / RecordLength) * 104729) % 1941;
    out << twoDigits(i / 3600 % 24) << ':' << twoDigits(i / 60 % 60) << ':' << twoDigits(i % 60)
        << ';' << twoDigits(h / 100) << ',' << twoDigits(h % 100) << "\r\n";
  }
  return static_cast<bool>(out);
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Side {
  std::vector<double> ms;
  long peakKb = 0;
  bool failed = false;
  void add(const ProcessRun& r)
  {
    failed = failed || r.exitCode != 0;
    ms.push_back(r.ms);
    peakKb = std::max(peakKb, r.peakKb);
  }
};

void compare(const std::string& tool, const std::string& bare, const std::string& file,
             const char* what, int pairs)
{
  Side ours;
  Side anchor;
  runProcess({tool, "stats", file});  // the file and the libraries in the page cache
  runProcess({bare, file});
  for (int i = 0; i < pairs; ++i) {
    ours.add(runProcess({tool, "stats", file}));
    anchor.add(runProcess({bare, file}));
  }
  if (ours.failed || anchor.failed)
    std::printf("%s: a run FAILED\n", what);
  const double ratio = median(ours.ms) / median(anchor.ms);
  std::printf("%s, median of %d pairs run alternately\n", what, pairs);
  std::printf("  %-34s %9.2f ms   peak %7.1f MB\n", "rz37m-tool stats", median(ours.ms),
              ours.peakKb / 1024.0);
  std::printf("  %-34s %9.2f ms   peak %7.1f MB\n", "bare reader", median(anchor.ms),
              anchor.peakKb / 1024.0);
  std::printf("  %-34s %9.2f      (target <= 3%s)\n", "ratio", ratio, ratio <= 3 ? "" : ", OVER");
}

}  // namespace

int main(int argc, char* argv[])
{
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::string tool = RZ37M_BIN_DIR "/rz37m-tool";
  const std::string bare = BARE_READER;
  char folder[] = "/tmp/bench_tool_load_XXXXXX";
  if (mkdtemp(folder) == nullptr)
    return 1;
  const std::string small = std::string(folder) + "/small.csv";
  const std::string e5 = std::string(folder) + "/e5.csv";
  const std::string e6 = std::string(folder) + "/e6.csv";
  if (!writeFile(small, 100) || !writeFile(e5, 100000) || !writeFile(e6, 1000000)) {
    std::fprintf(stderr, "cannot write the files in %s\n", folder);
    return 1;
  }

  Side start;
  runProcess({tool, "stats", small});
  for (int i = 0; i < pairs; ++i)
    start.add(runProcess({tool, "stats", small}));
  const double startMs = median(start.ms);
  std::printf(
      "rz37m-tool stats, 100 counts, median of %d runs %9.2f ms   peak %7.1f MB"
      "   (target <= 25 ms%s)\n",
      pairs, startMs, start.peakKb / 1024.0, startMs <= 25 ? "" : ", OVER");
  compare(tool, bare, e5, "10^5 counts", pairs);
  compare(tool, bare, e6, "10^6 counts", pairs);
  std::printf("  %-34s            (target <= 80 MB for 10^6 counts)\n", "tool peak memory");

  for (const std::string& f : {small, e5, e6})
    std::remove(f.c_str());
  rmdir(folder);
  return 0;
}
