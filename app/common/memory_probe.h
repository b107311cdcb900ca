#pragma once
// How much memory the system can still give this program, and whether a
// measurement file of a given size fits into it once loaded. The system's
// figure comes from a small backend per platform, so that a Windows one can
// be added beside the Linux one, and tests can put in a figure of their own.

#include <QtGlobal>

#include <memory>
#include <optional>

class MemoryProbe {
 public:
  virtual ~MemoryProbe() = default;
  // The bytes the system could give now without swapping, or nothing when it
  // cannot tell (then no file is refused for its size).
  virtual std::optional<qint64> availableBytes() const = 0;
};

// The probe of the system the program runs on.
std::unique_ptr<MemoryProbe> systemMemoryProbe();

// Linux: MemAvailable of a /proc/meminfo text, in bytes.
std::optional<qint64> memAvailableOf(const QByteArray& meminfo);

// What a loaded count costs once shown: the grid's count plus its share of the
// analysis (the linear fill, the circular points) and of the chart series
// drawn from it. bench_open_file prints the peak memory of an opening; this is
// that peak less the window's own, per count, and follows the grid's size.
inline constexpr qint64 BytesPerLoadedCount = 400;
// A count line of a file: "10:42:05;05,43" and CR LF.
inline constexpr qint64 FileBytesPerCount = 16;
// The window, the views and the libraries' own needs, beside the counts.
inline constexpr qint64 LoadHeadroomBytes = qint64{64} << 20;

// The memory a file of fileBytes needs while it is read and once it is shown:
// the file's bytes held while they are parsed, and every count it can hold.
qint64 memoryToOpen(qint64 fileBytes);
