// One running copy per working folder. The running copy holds a lock file
// and listens on a local socket beside it (program_folders.hpp); a second
// start asks it, over that socket, to bring its window forward and then
// ends. The one request is the fixed text kShowRequest; the one answer, sent
// only when a window is coming forward, is kShownAnswer. Nothing else
// crosses the socket: other bytes, a peer of another user or a silent peer
// get the connection closed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

namespace placewise {

inline const QByteArray kShowRequest = QByteArrayLiteral("show\n");
inline const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");

// Takes the lock for this copy, or asks the running copy to show itself.
// True: this copy runs. False: another copy runs and took the request, or
// holds the lock without answering; this copy ends. A copy that does not
// answer may be ending, so its lock is waited for up to `lockWaitMs` before
// giving up. A lock that cannot be made at all (no writable folder) does
// not keep the program from starting.
bool becomeRunningCopy(QLockFile& lock, const QString& socketPath, int answerWaitMs = 3000, int lockWaitMs = 5000);

// Asks the copy listening on `socketPath` to show itself; true once it
// answered that a window is coming forward.
bool askRunningCopyToShow(const QString& socketPath, int waitMs);

// Un-minimises, raises and activates a top-level window.
void bringToFront(QWidget* window);

// The running copy's side. `showWindow` brings the program's window
// forward and says whether there is one (false while the program is ending,
// so the asking copy waits for the lock instead).
class ShowRequestServer : public QObject {
  Q_OBJECT
 public:
  explicit ShowRequestServer(std::function<bool()> showWindow, QObject* parent = nullptr);
  ~ShowRequestServer() override;

  // Listens on `socketPath`, replacing a socket file a crashed copy left.
  bool listen(const QString& socketPath);
  // Stops listening and removes the socket file.
  void close();

  // How long a peer may take to send its request.
  int requestTimeoutMs = 2000;

 private:
  void takeConnections();
  void readRequest(QLocalSocket* peer);

  std::function<bool()> showWindow_;
  QLocalServer* server_;
};

}  // namespace placewise
