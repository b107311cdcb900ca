#pragma once
// rz37m-sim in its own process, for the tests and benchmarks that talk to the
// simulated instrument over a real pseudo-terminal: started with the arguments
// given, the terminal's path read from the first line it prints, ended when it
// goes out of scope.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulator built beside the programs.
inline QString simProgram()
{
#ifdef RZ37M_BIN_DIR
  return QStringLiteral(RZ37M_BIN_DIR "/rz37m-sim");
#else
  return QCoreApplication::applicationDirPath() + QStringLiteral("/rz37m-sim");
#endif
}

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess() { stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts the simulator (ending one still running first). True once it has
  // printed the path of its terminal. Settings of process() made before, such
  // as where its log goes, hold for the new run.
  bool start(const QStringList& args, const QString& program = simProgram())
  {
    stop();
    m_path.clear();
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000))
      return false;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_path.isEmpty();
  }

  const QString& path() const { return m_path; }
  QProcess& process() { return m_process; }
  // How often the simulator's log (its standard error) names a command so far.
  int logged(const QString& text)
  {
    m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
    return static_cast<int>(m_log.count(text));
  }

  enum class Stop {
    Kill,      // the instrument's side of the line ends without a word
    Terminate  // the simulator closes its link and exits on its own
  };
  // Ends the simulator; its exit code after an exit of its own, else -1.
  int stop(Stop how = Stop::Kill)
  {
    if (m_process.state() != QProcess::NotRunning) {
      if (how == Stop::Kill)
        m_process.kill();
      else
        m_process.terminate();  // SIGTERM
      m_process.waitForFinished(5000);
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }

 private:
  QProcess m_process;
  QString m_path;
  QString m_log;
};
