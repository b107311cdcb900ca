// The anchor of the load benchmarks: the least a program can do with a
// measurement file. It reads the lines with std::getline, takes the Br digits
// of every count line and prints the count, sum, minimum and maximum.
//   bench_bare_reader FILE

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char* argv[])
{
  if (argc != 2)
    return 2;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in)
    return 1;
  std::string line;
  long long counts = 0;
  long long sum = 0;
  int min = 1 << 30;
  int max = -(1 << 30);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::size_t o = line.size() == 25 ? 11 : 0;
    if (line.size() < o + 14 || line[o + 9] == ' ')
      continue;
    const auto d = [&](std::size_t i) { return line[o + i] - '0'; };
    const bool negative = line[o + 9] == '-';
    int h = (negative ? 0 : d(9) * 1000) + d(10) * 100 + d(12) * 10 + d(13);
    h = negative ? -h : h;
    sum += h;
    min = std::min(min, h);
    max = std::max(max, h);
    ++counts;
  }
  std::printf("counts %lld  mean %.2f  min %.2f  max %.2f\n", counts,
              counts > 0 ? sum / 100.0 / counts : 0.0, min / 100.0, max / 100.0);
  return 0;
}
