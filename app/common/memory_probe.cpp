#include "common/memory_probe.h"

#include <QByteArray>
#include <QFile>

namespace {

// Reads /proc/meminfo: its MemAvailable is the kernel's own estimate of what
// can be given without swapping (free memory plus the caches it can drop).
class ProcMeminfoProbe : public MemoryProbe {
 public:
  std::optional<qint64> availableBytes() const override
  {
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
      return std::nullopt;
    return memAvailableOf(file.readAll());
  }
};

#ifndef Q_OS_LINUX
class UnknownMemoryProbe : public MemoryProbe {
 public:
  std::optional<qint64> availableBytes() const override { return std::nullopt; }
};
#endif

}  // namespace

std::optional<qint64> memAvailableOf(const QByteArray& meminfo)
{
  for (const QByteArray& line : meminfo.split('\n')) {
    if (!line.startsWith("MemAvailable:"))
      continue;
    const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
    bool ok = false;
    const qint64 value = parts.value(0).toLongLong(&ok);
    if (!ok || value < 0)
      return std::nullopt;
    const QByteArray unit = parts.value(1).toLower();
    if (unit == "kb")
      return value * 1024;
    return unit.isEmpty() ? std::optional<qint64>(value) : std::nullopt;
  }
  return std::nullopt;
}

std::unique_ptr<MemoryProbe> systemMemoryProbe()
{
#ifdef Q_OS_LINUX
  return std::make_unique<ProcMeminfoProbe>();
#else
  return std::make_unique<UnknownMemoryProbe>();
#endif
}

qint64 memoryToOpen(qint64 fileBytes)
{
  const qint64 counts = fileBytes / FileBytesPerCount + 1;
  return fileBytes + counts * BytesPerLoadedCount + LoadHeadroomBytes;
}
