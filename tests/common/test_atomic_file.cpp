// Whole-file writes: a file is either put in place complete or the old one
// stays, and a failure gives the system's reason.

#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include "support/test_files.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace {

QString reasonOf(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

QStringList allFiles(const QString& folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class TestAtomicFile : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void failedWriteKeepsTheOldFile_data();
  void failedWriteKeepsTheOldFile();
  void replacedFileKeepsItsPermissionsAndLinks();
  void devicesAreWrittenDirectly();
  void unbufferedWritesGoThroughWhole();
};

void TestAtomicFile::failedWriteKeepsTheOldFile_data()
{
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("limit");  // 0: no file-size limit
  QTest::addColumn<bool>("old");   // a file of that name exists
  QTest::addColumn<QString>("reason");
  // A small file fits a write buffer whole: its failure shows only when the
  // buffer is flushed at the end, the case a buffered writer let pass.
  QTest::newRow("small file past the limit") << 100 << 50 << true << reasonOf(EFBIG);
  QTest::newRow("large file past the limit") << 200000 << 8192 << true << reasonOf(EFBIG);
  QTest::newRow("new file past the limit") << 100 << 50 << false << reasonOf(EFBIG);
  QTest::newRow("exactly at the limit") << 64 << 64 << true << QString();
  QTest::newRow("missing folder") << 10 << 0 << false << reasonOf(ENOENT);
}

void TestAtomicFile::failedWriteKeepsTheOldFile()
{
  QFETCH(int, size);
  QFETCH(int, limit);
  QFETCH(bool, old);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  const bool missingFolder = reason == reasonOf(ENOENT);
  const QString path = dir.filePath(missingFolder ? "gone/out.dat" : "out.dat");
  const QByteArray before("the previous file");
  if (old)
    putFile(path, before);
  const QByteArray data(size, 'x');
  QString why = QStringLiteral("untouched");
  bool written = false;
  {
    const FileSizeLimit fsize(limit > 0 ? rlim_t(limit) : RLIM_INFINITY);
    written = writeFileAtomically(path, data, &why);
  }
  QCOMPARE(written, reason.isEmpty());
  if (written) {
    QCOMPARE(why, QStringLiteral("untouched"));
    QCOMPARE(fileBytes(path), data);
  } else {
    QCOMPARE(why, reason);
    if (old)
      QCOMPARE(fileBytes(path), before);
    else
      QVERIFY(!QFileInfo::exists(path));
  }
  // No temporary file is ever left behind.
  QCOMPARE(allFiles(dir.path()), old || written ? QStringList{"out.dat"} : QStringList());
}

void TestAtomicFile::replacedFileKeepsItsPermissionsAndLinks()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("settings.ini");
  putFile(path, "old");
  QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
  const QString link = dir.filePath("link.ini");
  QVERIFY(QFile::link(path, link));

  QVERIFY(writeFileAtomically(link, "new through the link"));
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(fileBytes(path), QByteArray("new through the link"));
  struct stat st {};
  QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
  QCOMPARE(st.st_mode & 07777, mode_t(0640));
  QCOMPARE(allFiles(dir.path()), (QStringList{"link.ini", "settings.ini"}));

  QString why;
  QVERIFY(!writeFileAtomically(dir.path(), "into a folder", &why));
  QCOMPARE(why, reasonOf(EISDIR));
}

// A full disk: /dev/full takes nothing. It is a device, which is written in
// place (as root, replacing it by a file would break the system).
void TestAtomicFile::devicesAreWrittenDirectly()
{
  if (!QFileInfo::exists("/dev/full"))
    QSKIP("no /dev/full");
  QString why;
  QVERIFY(!writeFileAtomically("/dev/full", QByteArray(10, 'x'), &why));
  QCOMPARE(why, reasonOf(ENOSPC));
  QCOMPARE(why, QStringLiteral("No space left on device"));
  QVERIFY(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile());
  QVERIFY(writeFileAtomically("/dev/null", QByteArray(10, 'x'), &why));
}

void TestAtomicFile::unbufferedWritesGoThroughWhole()
{
  QTemporaryDir dir;
  QFile file(dir.filePath("append.dat"));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  {
    const FileSizeLimit fsize(100);
    QVERIFY(writeWhole(file, QByteArray(100, 'a')));
    QVERIFY(!writeWhole(file, QByteArray(1, 'b')));
  }
  QCOMPARE(writeFailureReason(file), reasonOf(EFBIG));
  file.close();
  QCOMPARE(fileBytes(file.fileName()), QByteArray(100, 'a'));

  QFile full("/dev/full");
  if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    QVERIFY(!writeWhole(full, "x"));
    QCOMPARE(writeFailureReason(full), reasonOf(ENOSPC));
  }
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
