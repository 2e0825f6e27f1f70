// The whole program as a user meets it, in a child process against the
// stand-in service: the disclaimer, "I Agree", the download, a double-click
// on a race and its tips; a second copy ending at once; "Exit" removing the
// working files; the close box ending the program during a held race load.
#include <QtTest>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "driven_program.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

const QStringList kWorkingFiles = {"access.html", "test.html", "iFrame_page.html", "adsbase.html"};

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
    for (const QString& file : kWorkingFiles) QVERIFY2(QFile::exists(folder.path(file)), qPrintable(file));

    program.process().write("exit\n");
    QVERIFY(program.process().waitForFinished(10'000));
    QCOMPARE(program.process().exitCode(), 0);
    for (const QString& file : kWorkingFiles) QVERIFY2(!QFile::exists(folder.path(file)), qPrintable(file));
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
    for (const QString& file : kWorkingFiles) QVERIFY2(!QFile::exists(folder.path(file)), qPrintable(file));
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
