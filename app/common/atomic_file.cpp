#include "common/atomic_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

// The file a path names in the end: a link's target, so the link is kept.
QString finalTarget(const QString& path)
{
  const QFileInfo info(path);
  if (info.isSymLink()) {
    const QString target = info.symLinkTarget();
    if (!target.isEmpty())
      return target;
  }
  return path;
}

// A new, empty file in the target's folder, made by us alone (O_EXCL).
int createBeside(const QString& target, QByteArray* name, int* error)
{
  const QFileInfo info(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() +
        QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    *name = QFile::encodeName(candidate);
    const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *error = errno;
      return fd;
    }
  }
  *error = EEXIST;
  return -1;
}

int writeAllTo(int fd, QByteArrayView data)
{
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t w = ::write(fd, data.data() + done, static_cast<size_t>(data.size() - done));
    if (w < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (w == 0)
      return ENOSPC;  // nothing taken and no reason given: the medium is full
    done += w;
  }
  return 0;
}

// Writes, flushes to the disk and closes; the error number of the first step
// that failed, or 0.
int fillAndClose(int fd, QByteArrayView data, const QString& target)
{
  int error = writeAllTo(fd, data);
  struct stat old {};
  if (error == 0 && ::stat(QFile::encodeName(target).constData(), &old) == 0 &&
      ::fchmod(fd, old.st_mode & 07777) != 0)
    error = errno;
  // A file system that cannot sync says so with EINVAL; the data are then
  // as safe as it can make them.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
    error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  return error;
}

// A device or a pipe cannot be replaced by a file (root could do it and would
// lose /dev/null); it gets the data directly, every write still checked.
int writeToDevice(const QByteArray& target, QByteArrayView data)
{
  const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  int error = writeAllTo(fd, data);
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  return error;
}

}  // namespace

bool writeFileAtomically(const QString& path, QByteArrayView data, QString* reason)
{
  const QString target = finalTarget(path);
  struct stat existing {};
  if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    const int error =
        S_ISDIR(existing.st_mode) ? EISDIR : writeToDevice(QFile::encodeName(target), data);
    if (error != 0 && reason)
      *reason = systemReason(error);
    return error == 0;
  }
  QByteArray temp;
  int error = 0;
  const int fd = createBeside(target, &temp, &error);
  if (fd < 0) {
    if (reason)
      *reason = systemReason(error);
    return false;
  }
  error = fillAndClose(fd, data, target);
  if (error == 0 && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temp.constData());
    if (reason)
      *reason = systemReason(error);
    return false;
  }
  return true;
}

bool writeWhole(QFileDevice& file, QByteArrayView data)
{
  qint64 done = 0;
  while (done < data.size()) {
    const qint64 w = file.write(data.data() + done, data.size() - done);
    if (w <= 0)
      return false;
    done += w;
  }
  return true;
}

QString writeFailureReason(const QFileDevice& file)
{
  return file.error() != QFileDevice::NoError ? file.errorString()
                                              : QStringLiteral("the data could not be written");
}
