#pragma once
// A measurement file read on a worker thread. The worker only reads and parses
// the file; its rows reach the GUI thread whole, through finished(), and only
// the GUI thread puts them into the document. Progress arrives on the GUI
// thread too. cancel() asks the worker to stop at its next progress report;
// the destructor cancels and waits, so a loader can go with its window at any
// moment.

#include "common/memory_probe.h"
#include "data/measurement_file.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class FileLoader : public QObject {
  Q_OBJECT
 public:
  // What the reader gives: the rows for the document, or nothing.
  using Result = decltype(readMeasurementFile(QString(), nullptr));

  explicit FileLoader(QObject* parent = nullptr);
  ~FileLoader() override;
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  // Starts reading path; false while another read is still under way.
  bool start(const QString& path);
  // True from start() until finished() has been emitted.
  bool running() const { return m_running; }
  void cancel() { m_cancel.store(true); }
  bool cancelled() const { return m_cancel.load(); }
  // Cancels and waits for the worker; finished() is not emitted.
  void stop();

  // The read's outcome, valid in and after finished(). A read cancelled after
  // its last byte still gives rows; cancelled() tells it was asked to stop.
  Result takeResult();
  const MeasurementFileError& error() const { return m_error; }

 Q_SIGNALS:
  void progress(qint64 bytesDone, qint64 bytesTotal);
  void finished();

 private:
  // run: which start() the worker belongs to; reports of an earlier one,
  // still queued after a stop(), are dropped.
  void workerDone(quint64 run);
  bool report(quint64 run, qint64 bytesDone, qint64 bytesTotal);

  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  bool m_running = false;
  quint64 m_run = 0;  // read by the worker only as its own copy
  QMutex m_lock;      // the outcome, written by the worker, read on the GUI thread
  Result m_result;
  MeasurementFileError m_error;
};

// Escape pressed in any widget of one window, seen before the widget sees it:
// while installed, it is the window's one use of Escape.
class EscapeWatch : public QObject {
 public:
  EscapeWatch(QWidget& window, std::function<void()> pressed);
  void watch(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
  std::function<void()> m_pressed;
  bool m_on = false;
};

// Files up to this size are read in one step: they take well under a tenth of
// a second, and whoever opened one may look at it at once.
inline constexpr qint64 OneStepOpenBytes = qint64{4} << 20;

// The main window's opening of a file: the reader, the memory it is checked
// against, and the controls held off while a read runs, with their states
// before it.
struct FileOpening {
  explicit FileOpening(QWidget& window, std::function<void()> escape)
      : escapeWatch(window, std::move(escape))
  {
  }
  FileLoader loader;
  std::unique_ptr<MemoryProbe> memory = systemMemoryProbe();
  qint64 oneStepBytes = OneStepOpenBytes;
  EscapeWatch escapeWatch;
  QString path;
  QString statusBefore;
  QString shownProgress;
  std::vector<std::pair<QPointer<QObject>, bool>> held;
};
