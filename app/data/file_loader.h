#pragma once
// A measurement file read on a worker thread. The worker only reads and parses
// the file; its rows reach the GUI thread whole, through finished(), and only
// the GUI thread puts them into the document. Progress arrives on the GUI
// thread too, as events the worker posts. cancel() asks the worker to stop at its next progress
// report; the destructor cancels and waits, so a loader can go with its window at any moment.

#include "data/measurement_file.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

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
  // Called on the worker after each progress report it posts, before it reads
  // on; set it only while no read runs. Tests hold a read there.
  void setReportGate(std::function<void()> gate) { m_gate = std::move(gate); }

  // The read's outcome, valid in and after finished(). A read cancelled after
  // its last byte still gives rows; cancelled() tells it was asked to stop.
  Result takeResult();
  const MeasurementFileError& error() const { return m_error; }

 Q_SIGNALS:
  void progress(qint64 bytesDone, qint64 bytesTotal);
  void finished();

 protected:
  bool event(QEvent* e) override;

 private:
  void finish();

  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  std::function<void()> m_gate;
  bool m_running = false;
  // Which start() a report belongs to: reports of a read stopped meanwhile,
  // still queued, are dropped. The worker has its own copy.
  quint64 m_run = 0;
  // The outcome: written by the worker, read here only after it was joined.
  Result m_result;
  MeasurementFileError m_error;
};
