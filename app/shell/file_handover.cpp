#include "shell/file_handover.h"

#include "shell/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

// One request a connection: the path in UTF-8 and a line feed; the running
// copy answers "1\n" once it has the path. File names hold no line feed here.
constexpr char Taken[] = "1\n";
constexpr int RetryMilliseconds = 100;
constexpr qint64 LongestRequest = 64 * 1024;

class LocalSocketHandOver : public FileHandOver {
 public:
  explicit LocalSocketHandOver(QString socketPath) : m_path(std::move(socketPath)) {}

  bool listen() override
  {
    if (m_server)
      return m_server->isListening();
    m_server = new QLocalServer(this);
    // Only the user's own programs may hand over a file.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is held: a socket file left there is a crashed copy's.
    QLocalServer::removeServer(m_path);
    connect(m_server, &QLocalServer::newConnection, this, &LocalSocketHandOver::accept);
    return m_server->listen(m_path);
  }

  bool send(const QString& path, int timeoutMs) override
  {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      QLocalSocket socket;
      socket.connectToServer(m_path);
      if (socket.waitForConnected(remaining(deadline)))
        return request(socket, path, deadline);
      // The running copy may have taken the lock and not yet opened its socket.
      QThread::msleep(RetryMilliseconds);
    }
    return false;
  }

 private:
  static int remaining(const QDeadlineTimer& deadline)
  {
    return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
  }

  static bool request(QLocalSocket& socket, const QString& path, const QDeadlineTimer& deadline)
  {
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(remaining(deadline)))
      return false;
    while (!socket.canReadLine()) {
      if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline)))
        return false;
    }
    return socket.readLine() == Taken;
  }

  void accept()
  {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
      if (socket->bytesAvailable() > 0)
        readRequest(socket);
    }
  }

  void readRequest(QLocalSocket* socket)
  {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > LongestRequest)
        socket->abort();
      return;
    }
    const QString path = QString::fromUtf8(socket->readLine()).chopped(1);
    socket->write(Taken);
    socket->flush();
    socket->disconnectFromServer();
    // The answer goes out first: opening the file may ask about unsaved
    // changes, and the second start must not wait for the user's answer.
    QTimer::singleShot(0, this, [this, path] { Q_EMIT fileReceived(path); });
  }

  QString m_path;
  QLocalServer* m_server = nullptr;
};

}  // namespace

std::unique_ptr<FileHandOver> makeFileHandOver(const QString& folder)
{
  return std::make_unique<LocalSocketHandOver>(
      instanceFilePath(InstanceMutexName, QStringLiteral(".socket"), folder));
}
