// Two copies of the built program: the second ends at once; a lock left by
// a copy that was killed is taken over. In one process: what the running
// copy's socket accepts and answers, and how a second start decides between
// ending and running when the running copy does not answer.
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <thread>

#include "app/single_instance.hpp"
#include "app_test_support.hpp"

using namespace placewise;
using namespace placewise::testing;

namespace {

// A copy of the program in its own folder (its application folder), sharing
// one runtime folder for the lock.
struct Copies {
  QTemporaryDir appFolder;
  QTemporaryDir runtime;
  QString program;

  Copies() {
    program = appFolder.filePath("placewise");
    QFile::copy(QStringLiteral(PLACEWISE_PROGRAM), program);
  }

  std::unique_ptr<QProcess> start() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(appFolder.path());
    p->start(program, {});
    return p;
  }

  bool bannerPageWritten(int timeoutMs) {
    return QTest::qWaitFor([&] { return QFile::exists(appFolder.filePath("iFrame_page.html")); }, timeoutMs);
  }
};

void stop(QProcess& p) {
  p.kill();
  p.waitForFinished(10000);
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondCopyEndsAtOnce() {
    Copies copies;
    auto first = copies.start();
    QVERIFY(first->waitForStarted(10000));
    QVERIFY(copies.bannerPageWritten(30000));

    auto second = copies.start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(first->state(), QProcess::Running);

    // The first copy dies without releasing its lock; the next copy starts.
    stop(*first);
    QVERIFY(QFile::remove(copies.appFolder.filePath("iFrame_page.html")));
    auto third = copies.start();
    QVERIFY(copies.bannerPageWritten(30000));
    QCOMPARE(third->state(), QProcess::Running);
    stop(*third);
  }

  // Only the whole request, alone, brings the window forward and is
  // answered; the answer says nothing while the program is ending.
  void showRequests() {
    const struct {
      const char* name;
      QList<QByteArray> pieces;
      bool ending;
      bool shown;
    } cases[] = {
        {"the request", {"show\n"}, false, true},
        {"the request in pieces", {"sh", "ow", "\n"}, false, true},
        {"the request while ending", {"show\n"}, true, false},
        {"another word", {"open /etc/passwd\n"}, false, false},
        {"the request and more", {"show\nshow\n"}, false, false},
        {"upper case", {"SHOW\n"}, false, false},
        {"an unfinished request", {"show"}, false, false},
    };
    QTemporaryDir runtime;
    const QString path = runtime.filePath("placewise.socket");
    int shows = 0;
    bool ending = false;
    ShowRequestServer server([&] {
      ++shows;
      return !ending;
    });
    server.requestTimeoutMs = 300;
    QVERIFY(server.listen(path));
    for (const auto& c : cases) {
      shows = 0;
      ending = c.ending;
      QLocalSocket peer;
      peer.connectToServer(path);
      QVERIFY(peer.waitForConnected(2000));
      for (const QByteArray& piece : c.pieces) {
        peer.write(piece);
        peer.flush();
        QTest::qWait(20);
      }
      QTRY_VERIFY2_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, c.name, 3000);
      QCOMPARE(peer.readAll(), c.shown ? kShownAnswer : QByteArray());
      QCOMPARE(shows, c.shown || c.ending ? 1 : 0);
    }
  }

  // A copy holding the lock that does not answer may be ending: its lock
  // is waited for, and taken when it goes within the wait.
  void secondStartWithoutAnAnswer() {
    const struct {
      const char* name;
      bool held;
      int releasedAfterMs;  // -1: kept
      bool runs;
    } cases[] = {
        {"lock free", false, -1, true},
        {"running copy ending", true, 300, true},
        {"running copy not answering", true, -1, false},
    };
    for (const auto& c : cases) {
      QTemporaryDir runtime;
      const QString lockPath = runtime.filePath("placewise.lock");
      QLockFile running(lockPath);
      if (c.held) QVERIFY(running.tryLock(0));
      std::thread release;
      if (c.releasedAfterMs >= 0)
        release = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(c.releasedAfterMs));
          running.unlock();
        });
      QLockFile second(lockPath);
      second.setStaleLockTime(0);
      QCOMPARE(becomeRunningCopy(second, runtime.filePath("placewise.socket"), 200, 1500), c.runs);
      if (release.joinable()) release.join();
    }
  }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
