#include "app/single_instance.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWidget>

#include "app/child_connections.hpp"

namespace placewise {

namespace {

// Whether the process at the other end of a connected local socket runs as
// this user, by the kernel's record of the peer.
bool peerIsThisUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid();
}

void refuse(QLocalSocket* peer) {
  peer->abort();
  peer->deleteLater();
}

}  // namespace

bool becomeRunningCopy(QLockFile& lock, const QString& socketPath, int answerWaitMs, int lockWaitMs) {
  if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError) return true;
  if (askRunningCopyToShow(socketPath, answerWaitMs)) return false;
  return lock.tryLock(lockWaitMs) || lock.error() != QLockFile::LockFailedError;
}

bool askRunningCopyToShow(const QString& socketPath, int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  if (!peerIsThisUser(socket.socketDescriptor())) return false;
  socket.write(kShowRequest);
  QByteArray answer;
  while (answer.size() < kShownAnswer.size() && !deadline.hasExpired()) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    answer += socket.read(kShownAnswer.size() - answer.size());
  }
  return answer == kShownAnswer;
}

void bringToFront(QWidget* window) {
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

ShowRequestServer::ShowRequestServer(std::function<bool()> showWindow, QObject* parent)
    : QObject(parent), showWindow_(std::move(showWindow)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] { takeConnections(); });
}

ShowRequestServer::~ShowRequestServer() {
  cutChildConnections(this);
  close();
}

void ShowRequestServer::close() { server_->close(); }

bool ShowRequestServer::listen(const QString& socketPath) {
  QLocalServer::removeServer(socketPath);
  return server_->listen(socketPath);
}

void ShowRequestServer::takeConnections() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!peerIsThisUser(peer->socketDescriptor())) {
      refuse(peer);
      continue;
    }
    QTimer::singleShot(requestTimeoutMs, peer, [peer] { refuse(peer); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
    if (peer->bytesAvailable() > 0) readRequest(peer);
  }
}

// The request may arrive in pieces: a part that matches the request so far
// waits for the rest; a byte that does not match, or a byte past the
// request, closes the connection. A whole request brings the window forward
// and is answered, unless the program is ending; the peer is heard no more.
void ShowRequestServer::readRequest(QLocalSocket* peer) {
  const QByteArray seen = peer->peek(kShowRequest.size() + 1);
  if (!kShowRequest.startsWith(seen)) return refuse(peer);
  if (seen.size() < kShowRequest.size()) return;
  peer->read(kShowRequest.size());
  disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
  if (!showWindow_()) return refuse(peer);
  peer->write(kShownAnswer);
  peer->disconnectFromServer();
}

}  // namespace placewise
