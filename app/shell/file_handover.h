#pragma once
// A file named on the command line of a second start goes to the copy that is
// already running, which opens it; the second start then ends. On this
// platform the running copy listens on a local socket in the user's runtime
// folder, beside the single-instance lock that tells the two apart; another
// platform brings its own channel behind the same interface.

#include <QObject>
#include <QString>

#include <memory>

class FileHandOver : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~FileHandOver() override = default;

  // The running copy: from now on files handed over arrive as fileReceived.
  // Only the holder of the single-instance lock listens; false when the
  // channel cannot be opened (the program then runs without it).
  virtual bool listen() = 0;
  // The second start: true once the running copy has taken path, false when
  // none answered within timeoutMs (it may still be starting up: the wait
  // covers that).
  virtual bool send(const QString& path, int timeoutMs) = 0;

 Q_SIGNALS:
  void fileReceived(const QString& path);
};

// The channel of this platform; `folder` overrides the runtime folder (tests).
std::unique_ptr<FileHandOver> makeFileHandOver(const QString& folder = {});
