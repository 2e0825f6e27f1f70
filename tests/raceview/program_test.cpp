// The whole program as a user meets it, in a child process against the
// stand-in service: the disclaimer, "I Agree", the download, a double-click
// on a race and its tips; a second copy ending at once and bringing the
// first forward; "Exit", the close box during a held race load and the
// system's end signals removing every file of the program; a lock file's
// name taken by something else.
#include <QtTest>
#include <csignal>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "driven_program.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

const QStringList kWorkingFiles = {"access.html", "test.html", "iFrame_page.html", "adsbase.html"};

// What the program left in its folder and its lock folder: every file but
// the two programs copied in.
QStringList programFilesLeft(const ProgramFolder& folder) {
  QStringList left;
  for (const QString& name : QDir(folder.appDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name != "placewise" && name != "placewise-page-worker") left << name;
  for (const QString& name : QDir(folder.lockDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name.startsWith("placewise")) left << name;
  return left;
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void fromDisclaimerToTipsAndExit() {
    demo::DemoServer server;
    demo::ServerOptions options;
    options.today = kRaceDay;
    server.start(options);
    const std::vector<RunnerRow> runners = expectedRunnerRows(demo::generateDay(kRaceDay).meetings.front().races[2]);

    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(program.waitFor("painted frmSplash"));

    // A second copy started meanwhile ends at once, leaving the first.
    DrivenProgram second(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(second.process().waitForFinished(10'000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().state(), QProcess::Running);

    QVERIFY(program.command("agree"));
    QVERIFY(program.command("download"));
    QVERIFY(program.command("race 3"));
    QCOMPARE(program.rows("lstRaces"), texts(runners));
    const auto tips = program.rows("lstResults");
    QCOMPARE(tips, texts(computeTips(runners)));
    QCOMPARE(tips->size(), 3);
    QCOMPARE(program.command("label lblRaceNumber"), QStringList{"text\t3"});
    QCOMPARE(program.command("idle"), QStringList{"idle yes"});
    for (const QString& file : kWorkingFiles + QStringList{"placewise.lock", "placewise.socket"})
      QVERIFY2(QFile::exists(folder.path(file)), qPrintable(file));

    program.process().write("exit\n");
    QVERIFY(program.process().waitForFinished(10'000));
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(programFilesLeft(folder), QStringList());
  }

  // The close box while a race page is held open (far longer than this test
  // waits): the load is cancelled, the files go and the program ends.
  void closeBoxDuringAHeldRaceLoadEndsTheProgram() {
    demo::DemoServer server;
    server.start();
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(program.waitFor("painted frmSplash"));
    QVERIFY(program.command("agree"));
    QVERIFY(program.command("download"));
    demo::FaultSettings hold;
    hold.fault = demo::Fault::HoldOpen;
    hold.holdOpen = 100s;
    hold.pathContains = "memdeliver";
    server.setFault(hold);

    QVERIFY(program.command("close-in 500"));
    program.process().write("race 1\n");
    QVERIFY(program.waitFor("closing"));
    QVERIFY(program.process().waitForFinished(20'000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(programFilesLeft(folder), QStringList());
  }

  // "I Agree" while the maker's site holds the banner open: the main window
  // comes at once; its close box then ends the program there, the banner
  // step still waiting, and no file of the program is left.
  void closeBoxWhileTheBannerIsHeld() {
    demo::DemoServer server;
    server.start({});
    demo::FaultSettings hold;
    hold.fault = demo::Fault::HoldOpen;
    hold.holdOpen = 60s;
    hold.pathContains = "adsbase";
    server.setFault(hold);
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(program.waitFor("painted frmSplash"));
    QVERIFY(program.command("agree"));
    QVERIFY(program.waitFor("painted frmParser", 3000));
    QTRY_VERIFY(QFile::exists(folder.path("iFrame_page.html")));
    QVERIFY(program.command("close-in 0"));
    QVERIFY(program.waitFor("closing"));
    QVERIFY(program.process().waitForFinished(3000));
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(programFilesLeft(folder), QStringList());
  }

  // A second start while the first copy's main window is minimised behind
  // another window: the second ends, the first is back and active.
  void secondStartBringsTheFirstForward() {
    demo::DemoServer server;
    server.start({});
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    DrivenProgram first(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(first.waitFor("painted frmSplash"));
    QVERIFY(first.command("agree"));
    QVERIFY(first.command("minimise"));
    QCOMPARE(first.command("window"), QStringList{"window minimised inactive"});

    DrivenProgram second(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(second.process().waitForFinished(10'000));
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.command("window"), QStringList{"window normal active"});
  }

  // Ended by the system, with the disclaimer up or after a race was viewed:
  // the program ends normally and its working files are gone.
  void endedByTheSystem_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("raceViewed");
    QTest::newRow("SIGTERM after a race") << SIGTERM << true;
    QTest::newRow("SIGHUP after a race") << SIGHUP << true;
    QTest::newRow("SIGINT at the disclaimer") << SIGINT << false;
  }
  void endedByTheSystem() {
    QFETCH(int, signal);
    QFETCH(bool, raceViewed);
    demo::DemoServer server;
    server.start({});
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(program.waitFor("painted frmSplash"));
    if (raceViewed) {
      QVERIFY(program.command("agree"));
      QVERIFY(program.command("download"));
      QVERIFY(program.command("race 1"));
      QVERIFY(QFile::exists(folder.path("test.html")));
    }
    QTRY_VERIFY(QFile::exists(folder.path("iFrame_page.html")));

    ::kill(static_cast<pid_t>(program.process().processId()), signal);
    QVERIFY(program.process().waitForFinished(10'000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(programFilesLeft(folder), QStringList());
  }

  // Only a regular file is taken as the lock: a link to /dev/zero in its
  // place (which the lock would read for ever) is removed and the lock made
  // again, and it then keeps a second copy out as usual.
  void aLockNameTakenByALinkIsMadeAgain() {
    demo::DemoServer server;
    server.start({});
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    QVERIFY(QFile::link("/dev/zero", folder.path("placewise.lock")));
    DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(program.waitFor("painted frmSplash", 20'000));
    const QFileInfo lock(folder.path("placewise.lock"));
    QVERIFY(!lock.isSymLink() && lock.isFile());
    DrivenProgram second(folder, QString::fromStdString(server.baseUrl()));
    QVERIFY(second.process().waitForFinished(10'000));
    QCOMPARE(program.process().state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
