#include "data/file_loader.h"

#include "device/sanitizer_sync.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// What the worker tells the loader's thread. Each event is built whole on the
// worker and marked released before it is posted; the loader marks it
// acquired before it reads it, and Qt frees it after that (Qt's own queue lock
// is out of the thread sanitizer's sight).
const QEvent::Type ReportType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct ReportEvent : QEvent {
  ReportEvent(quint64 run_, bool done_, qint64 bytesDone_, qint64 bytesTotal_)
      : QEvent(ReportType), run(run_), done(done_), bytesDone(bytesDone_), bytesTotal(bytesTotal_)
  {
  }
  quint64 run;
  bool done;  // the read has ended: its outcome is waiting
  qint64 bytesDone;
  qint64 bytesTotal;
};

void post(QObject* loader, ReportEvent* event)
{
  handOverReleased(event);
  QCoreApplication::postEvent(loader, event);
}

}  // namespace

FileLoader::FileLoader(QObject* parent) : QObject(parent) {}

FileLoader::~FileLoader()
{
  // Joined before Qt drops the reports still queued for the loader.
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
    Result rows = readMeasurementFile(path, &error, [this, run](qint64 done, qint64 total) {
      if (m_cancel.load())
        return false;
      post(this, new ReportEvent(run, false, done, total));
      if (m_gate)
        m_gate();
      return !m_cancel.load();
    });
    // Read on this thread only after the join in finish().
    m_result = std::move(rows);
    m_error = error;
    post(this, new ReportEvent(run, true, 0, 0));
  });
  return true;
}

bool FileLoader::event(QEvent* e)
{
  if (e->type() != ReportType)
    return QObject::event(e);
  handOverAcquired(e);
  const auto* report = static_cast<const ReportEvent*>(e);
  // A report of a read stopped meanwhile, or of one before the read under way.
  if (report->run != m_run || !m_running)
    return true;
  if (report->done)
    finish();
  else if (!m_cancel.load())
    Q_EMIT progress(report->bytesDone, report->bytesTotal);
  return true;
}

void FileLoader::finish()
{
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
  Result rows = std::move(m_result);
  m_result.reset();
  return rows;
}
