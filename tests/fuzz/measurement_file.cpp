// Measurement files as they come from disk: the reader, then every analysis
// the window runs on what it read, then the writer and the reader again.

#include "data/measurement_file.h"
#include "fuzz_analyses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  MeasurementFileError error;
  auto rows = parseMeasurementFile(bytes, &error);
  if (!rows) {
    (void)error.message();
    return 0;
  }
  MeasurementGrid grid;
  grid.replaceRows(std::move(*rows));
  fuzz::runAnalyses(grid);
  // What was read is written back as lines that read the same and write the same.
  const QByteArray lines = measurementLines(grid, 2, grid.RowCount() - 1);
  auto again = parseMeasurementFile(lines, &error);
  if (!again)
    std::abort();
  MeasurementGrid reread;
  reread.replaceRows(std::move(*again));
  if (measurementLines(reread, 2, reread.RowCount() - 1) != lines)
    std::abort();
  return 0;
}
