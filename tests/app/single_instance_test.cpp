// Two copies of the built program: the second ends at once; a lock left by
// a copy that was killed is taken over.
#include <QProcess>
#include <QtTest>

#include "app_test_support.hpp"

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
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
