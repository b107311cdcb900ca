// A measurement file read on a worker thread: progress and the rows arrive on
// the thread that started the read, cancel and stop end the read at once, and
// a loader can go while it reads. Also run under ThreadSanitizer.

#include "data/file_loader.h"
#include "support/test_files.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// About 2.2 MB: three progress reports and the last.
QByteArray largeFile()
{
  QByteArray out;
  for (int i = 0; i < 140000; ++i)
    out += countLine(i, "05,43");
  return out;
}

constexpr int ReadsLetGo = 1 << 20;

// Holds the loader's read after each progress report until held is released,
// or the loader is cancelled (so a failed test's loader can still go).
void holdAfterReports(FileLoader& loader, QSemaphore& held)
{
  loader.setReportGate([&loader, &held] {
    while (!loader.cancelled() && !held.tryAcquire(1, 10)) {
    }
  });
}

}  // namespace

class TestFileLoader : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void readsAsideAndHandsOverOnThisThread();
  void cancelEndsTheReadWithNothing_data();
  void cancelEndsTheReadWithNothing();
  void stopWaitsAndNothingOfThatReadArrives();
  void goesWhileReading();
  void badLineIsReported();

 private:
  QTemporaryDir m_dir;
  QString m_large;
};

void TestFileLoader::initTestCase()
{
  QVERIFY(m_dir.isValid());
  m_large = m_dir.filePath(QStringLiteral("large.csv"));
  putFile(m_large, largeFile());
}

void TestFileLoader::readsAsideAndHandsOverOnThisThread()
{
  FileLoader loader;
  QList<qint64> done;
  bool offThread = false;
  connect(&loader, &FileLoader::progress, this, [&](qint64 bytes, qint64 total) {
    offThread |= QThread::currentThread() != thread();
    QCOMPARE(total, QFileInfo(m_large).size());
    done << bytes;
  });
  QSignalSpy finished(&loader, &FileLoader::finished);
  QVERIFY(loader.start(m_large));
  QVERIFY(loader.running());
  QVERIFY(!loader.start(m_large));  // one read at a time
  QVERIFY(finished.wait(30000));

  QCOMPARE(finished.size(), 1);
  QVERIFY(!loader.running());
  QVERIFY(!offThread);
  QVERIFY(done.size() >= 3);
  QVERIFY(std::is_sorted(done.begin(), done.end()));
  QCOMPARE(done.last(), QFileInfo(m_large).size());
  auto rows = loader.takeResult();
  QVERIFY(rows.has_value());
  QCOMPARE(rows->size(), 140002);
  QCOMPARE(loader.error().kind, MeasurementFileError::Kind::None);
  QVERIFY(!loader.cancelled());
}

void TestFileLoader::cancelEndsTheReadWithNothing_data()
{
  QTest::addColumn<bool>("afterProgress");
  QTest::newRow("at once") << false;
  QTest::newRow("after the first report") << true;
}

void TestFileLoader::cancelEndsTheReadWithNothing()
{
  QFETCH(bool, afterProgress);
  // The read waits after its first report until the cancel was given: a fast
  // reader must not end the file first.
  QSemaphore held;
  FileLoader loader;
  holdAfterReports(loader, held);
  QSignalSpy progress(&loader, &FileLoader::progress);
  QSignalSpy finished(&loader, &FileLoader::finished);
  loader.start(m_large);
  if (afterProgress)
    QVERIFY(progress.wait(30000));
  loader.cancel();
  held.release(ReadsLetGo);
  const qsizetype reportsAtCancel = progress.size();
  QVERIFY(finished.wait(30000));

  QCOMPARE(finished.size(), 1);
  QCOMPARE(progress.size(), reportsAtCancel);  // nothing more after the cancel
  QVERIFY(loader.cancelled());
  // Only a read that had ended before the cancel came has rows; the caller
  // leaves them, as cancelled() says.
  auto rows = loader.takeResult();
  if (!rows)
    QCOMPARE(loader.error().kind, MeasurementFileError::Kind::Cancelled);
  QVERIFY(loader.error().message().isEmpty());
}

void TestFileLoader::stopWaitsAndNothingOfThatReadArrives()
{
  QSemaphore held;
  FileLoader loader;
  holdAfterReports(loader, held);
  QSignalSpy progress(&loader, &FileLoader::progress);
  QSignalSpy finished(&loader, &FileLoader::finished);
  loader.start(m_large);
  QVERIFY(progress.wait(30000));
  // Let go only now, and stop before this thread sees another event.
  held.release(ReadsLetGo);
  loader.stop();
  QVERIFY(!loader.running());
  const qsizetype reports = progress.size();
  QTest::qWait(100);
  QCOMPARE(finished.size(), 0);
  QCOMPARE(progress.size(), reports);

  // The next read is its own: the stopped one's end, still queued, is not it.
  const QString small = m_dir.filePath(QStringLiteral("small.csv"));
  putFile(small, countLine(0, "01,25") + countLine(1, "02,50"));
  loader.setReportGate({});
  QVERIFY(loader.start(small));
  QVERIFY(finished.wait(30000));
  QCOMPARE(finished.size(), 1);
  auto rows = loader.takeResult();
  QVERIFY(rows.has_value());
  QCOMPARE(rows->size(), 4);
}

void TestFileLoader::goesWhileReading()
{
  auto loader = std::make_unique<FileLoader>();
  bool arrived = false;
  connect(loader.get(), &FileLoader::finished, this, [&] { arrived = true; });
  connect(loader.get(), &FileLoader::progress, this, [&] { arrived = true; });
  loader->start(m_large);
  loader.reset();
  QTest::qWait(100);
  QVERIFY(!arrived);
}

void TestFileLoader::badLineIsReported()
{
  const QString bad = m_dir.filePath(QStringLiteral("bad.csv"));
  putFile(bad, largeFile() + "10:00:00;xx,yy\r\n");
  FileLoader loader;
  QSignalSpy finished(&loader, &FileLoader::finished);
  loader.start(bad);
  QVERIFY(finished.wait(30000));
  QVERIFY(!loader.takeResult().has_value());
  QCOMPARE(loader.error().kind, MeasurementFileError::Kind::BadLine);
  QCOMPARE(loader.error().line, 140001);
  QCOMPARE(loader.error().path, bad);
}

QTEST_GUILESS_MAIN(TestFileLoader)
#include "test_file_loader.moc"
