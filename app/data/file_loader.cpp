#include "data/file_loader.h"

#include <QMutexLocker>

FileLoader::FileLoader(QObject* parent) : QObject(parent) {}

FileLoader::~FileLoader()
{
  stop();
}

bool FileLoader::start(const QString& path)
{
  if (m_running)
    return false;
  if (m_worker.joinable())
    m_worker.join();
  m_cancel.store(false);
  m_running = true;
  m_result.reset();
  m_error = MeasurementFileError{};
  const quint64 run = ++m_run;
  m_worker = std::thread([this, path, run] {
    MeasurementFileError error;
    Result rows = readMeasurementFile(
        path, &error, [this, run](qint64 done, qint64 total) { return report(run, done, total); });
    {
      QMutexLocker hold(&m_lock);
      m_result = std::move(rows);
      m_error = error;
    }
    // Posted to the loader: when the loader goes first, Qt drops the event.
    QMetaObject::invokeMethod(
        this, [this, run] { workerDone(run); }, Qt::QueuedConnection);
  });
  return true;
}

bool FileLoader::report(quint64 run, qint64 bytesDone, qint64 bytesTotal)
{
  if (m_cancel.load())
    return false;
  QMetaObject::invokeMethod(
      this,
      [this, run, bytesDone, bytesTotal] {
        if (run == m_run && m_running && !m_cancel.load())
          Q_EMIT progress(bytesDone, bytesTotal);
      },
      Qt::QueuedConnection);
  return true;
}

void FileLoader::workerDone(quint64 run)
{
  if (run != m_run || !m_running)
    return;  // stopped meanwhile, or a read before the one under way
  if (m_worker.joinable())
    m_worker.join();
  m_running = false;
  Q_EMIT finished();
}

void FileLoader::stop()
{
  m_cancel.store(true);
  if (m_worker.joinable())
    m_worker.join();
  m_running = false;
}

FileLoader::Result FileLoader::takeResult()
{
  QMutexLocker hold(&m_lock);
  Result rows = std::move(m_result);
  m_result.reset();
  return rows;
}
