#include "device/port_holders.h"

#include <dirent.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {

// What a link under /proc/PID/fd points at.
QByteArray linkTarget(const QByteArray& link)
{
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
  return n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray();
}

// The terminal index a pseudo-terminal's controlling side was opened for.
std::optional<int> masterIndex(const QByteArray& fdInfoPath)
{
  QFile info(QString::fromLocal8Bit(fdInfoPath));
  if (!info.open(QIODevice::ReadOnly))
    return std::nullopt;
  for (const QByteArray& line : info.readAll().split('\n')) {
    if (line.startsWith("tty-index:")) {
      bool ok = false;
      const int index = line.mid(10).trimmed().toInt(&ok);
      if (ok)
        return index;
    }
  }
  return std::nullopt;
}

struct ProcessFiles {
  bool holdsDevice = false;
  bool holdsFarSide = false;  // the controlling side of the same pseudo-terminal
};

// Reads only links and small text files: nothing here can wait on a device.
ProcessFiles filesOf(const QByteArray& processDir, const QByteArray& device,
                     std::optional<int> ptyIndex)
{
  ProcessFiles files;
  const QByteArray fdDir = processDir + "/fd";
  DIR* dir = ::opendir(fdDir.constData());
  if (dir == nullptr)
    return files;  // another user's process, or gone meanwhile
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.')
      continue;
    const QByteArray target = linkTarget(fdDir + '/' + entry->d_name);
    if (target == device)
      files.holdsDevice = true;
    else if (ptyIndex && (target == "/dev/ptmx" || target == "/dev/pts/ptmx") &&
             masterIndex(processDir + "/fdinfo/" + entry->d_name) == ptyIndex)
      files.holdsFarSide = true;
  }
  ::closedir(dir);
  return files;
}

QString processName(const QByteArray& processDir)
{
  QFile comm(QString::fromLocal8Bit(processDir + "/comm"));
  if (!comm.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

}  // namespace

QList<PortHolder> portHolders(const QString& devicePath)
{
  QList<PortHolder> holders;
  // The links name the device itself, not the name it was opened by.
  const QString canonical = QFileInfo(devicePath).canonicalFilePath();
  if (canonical.isEmpty())
    return holders;
  const QByteArray device = canonical.toLocal8Bit();
  std::optional<int> ptyIndex;
  if (device.startsWith("/dev/pts/")) {
    bool ok = false;
    const int index = device.mid(9).toInt(&ok);
    if (ok)
      ptyIndex = index;
  }

  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return holders;
  const qint64 self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long long pid = std::strtoll(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self)
      continue;
    const QByteArray processDir = QByteArray("/proc/") + entry->d_name;
    const ProcessFiles files = filesOf(processDir, device, ptyIndex);
    if (files.holdsDevice && !files.holdsFarSide)
      holders.append({pid, processName(processDir)});
  }
  ::closedir(proc);
  std::sort(holders.begin(), holders.end(),
            [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}
