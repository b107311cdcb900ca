#pragma once
// Another program that has a terminal open without locking it, as
// `cat /dev/ttyUSB0` does: a real `cat` process on the terminal side of a
// pseudo-terminal. With the far side it also holds the controlling side, as a
// simulated instrument in its own process does.

#include "serial_pty.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class TerminalHolder {
 public:
  TerminalHolder(const PseudoTerminal& pty, bool farSideToo) : m_path(pty.terminalPath())
  {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor put in place by dup2 is kept across exec.
    if (farSideToo)
      posix_spawn_file_actions_adddup2(&actions, pty.controlFd(), FarSideFd);
    const QByteArray path = m_path.toLocal8Bit();
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0)
      m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TerminalHolder()
  {
    if (m_pid <= 0)
      return;
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    ::waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
  }
  TerminalHolder(const TerminalHolder&) = delete;
  TerminalHolder& operator=(const TerminalHolder&) = delete;

  qint64 pid() const { return m_pid; }

  // Waits until the process has the terminal open.
  bool holds(int timeoutMs = 5000) const
  {
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(m_pid);
    QDeadlineTimer deadline(timeoutMs);
    while (m_pid > 0 && !deadline.hasExpired()) {
      const QDir dir(fdDir);
      for (const QString& fd :
           dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(dir.filePath(fd)).symLinkTarget() == m_path)
          return true;
      QThread::msleep(5);
    }
    return false;
  }

 private:
  static constexpr int FarSideFd = 100;
  QString m_path;
  qint64 m_pid = -1;
};
