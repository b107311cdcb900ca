#pragma once
// The simulated instrument in its own process, on its own pseudo-terminal,
// and a clock whose pauses last until the instrument's answer is in.

#include "common/clock.h"
#include "device/com_port.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class SimProcess {
 public:
  // False when the simulator did not start or named no terminal.
  bool start(const QStringList& args)
  {
    m_process.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-sim"), args);
    if (!m_process.waitForStarted(5000))
      return false;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_path.isEmpty();
  }
  ~SimProcess() { stop(); }
  // The instrument goes away: its end of the line closes.
  void stop()
  {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  const QString& path() const { return m_path; }
  // How often the log names a command so far.
  int logged(const QString& text)
  {
    m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
    return static_cast<int>(m_log.count(text));
  }

 private:
  QProcess m_process;
  QString m_path;
  QString m_log;
};

// Fixed time; a pause lasts until the answer has stopped growing, at most as
// long as asked (the whole pause only for an instrument that stays silent).
class SettlingClock : public FixedClock {
 public:
  using FixedClock::FixedClock;
  TCustomComPort* port = nullptr;
  // Time passes without waiting for anything (an instrument's silence).
  void advance(int ms) { FixedClock::sleep(ms); }
  void sleep(int ms) override
  {
    FixedClock::sleep(ms);
    QElapsedTimer waited;
    waited.start();
    int queued = 0;
    qint64 lastGrowth = 0;
    while (waited.elapsed() < ms && port != nullptr && port->Connected()) {
      const int now = port->QueuedInputCount();
      if (now != queued) {
        queued = now;
        lastGrowth = waited.elapsed();
      } else if (queued > 0 && waited.elapsed() - lastGrowth >= 5) {
        return;
      }
      QTest::qWait(1);
    }
  }
};
