// Pages that cannot be loaded, in the real window against the stand-in
// service and its fault switches: every flow ends with no data from an
// earlier load on screen, a notice that names the page and the reason, the
// busy state left and the earlier working files untouched. Also the window
// while a transfer is held open: it keeps handling events, Escape cancels,
// closing it ends the wait; and the banner's own short limits.
#include <signal.h>
#include <sys/resource.h>

#include <QFile>
#include <QTimer>
#include <QtTest>
#include <chrono>

#include "app/frmSplash.hpp"
#include "service/addresses.hpp"
#include "tests/support/cli_process.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;
using namespace std::chrono_literals;

namespace {

enum class Flow { RaceAfterGoodRace, Download, DatedPage };

// How a test makes the service fail: a fault switch, or one of these.
constexpr int kStopped = -1;
constexpr int kNotFound = -2;

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// The notice in full (the line itself may cut a long one short).
QString notice(const frmParser& window) { return window.lblNotice->isVisible() ? window.lblNotice->toolTip() : QString(); }

bool viewed(const QTreeWidgetItem* race) { return race->foreground(0).color() == QColor(0, 0, 192); }

// Small limits, so that held and oversized answers fail within a second.
void useSmallLimits(frmParser& window) {
  TransferLimits limits;
  limits.connectTimeoutMs = 1000;
  limits.totalTimeoutMs = 500;
  limits.maxBodyBytes = 1024 * 1024;
  window.inetTrack.setLimits(limits);
  window.parseTimeLimitMs = 1500;
}

void breakService(RaceViewSession& s, int fault) {
  if (fault == kStopped) return s.server.stop();
  if (fault == kNotFound) {
    s.window.serviceBaseUrl += "/gone";
    return;
  }
  demo::FaultSettings settings;
  settings.fault = static_cast<demo::Fault>(fault);
  settings.holdOpen = 3s;
  // Over both the window's small limit and the command line's 16 MiB.
  settings.oversizedBytes = 17 * 1024 * 1024;
  s.server.setFault(settings);
}

// Holds every race page request open for `hold` (the window's own limits
// stay at their defaults, far longer).
void holdRacePages(RaceViewSession& s, std::chrono::milliseconds hold) {
  demo::FaultSettings settings;
  settings.fault = demo::Fault::HoldOpen;
  settings.holdOpen = hold;
  settings.pathContains = "memdeliver";
  s.server.setFault(settings);
}

QString raceName(const QTreeWidgetItem* race) { return "Race " + race->text(1) + " at " + race->text(3).trimmed(); }

// Each way the service fails, with the reason the window's notice gives
// under useSmallLimits and the message placewise-cli gives under its own
// limits (ADDRESS: the page's address), both from the failure's kind.
struct FaultWords {
  const char* name;
  int fault;
  const char* windowReason;
  const char* cliMessage;
};

// The command line waits 30 s for an answer: the stand-in closes a
// connection it held open for 3 s part-way through its answer.
constexpr FaultWords kFaultWords[] = {
    {"500", static_cast<int>(demo::Fault::ServerError), "service answered 500", "HTTP status 500: ADDRESS"},
    {"404", kNotFound, "service answered 404", "HTTP status 404: ADDRESS"},
    {"cut", static_cast<int>(demo::Fault::CutBody), "answer cut short", "answer cut short: ADDRESS"},
    {"oversized", static_cast<int>(demo::Fault::Oversized), "page larger than 1 MiB",
     "page larger than 16 MiB: ADDRESS"},
    {"held open", static_cast<int>(demo::Fault::HoldOpen), "no answer within 500 ms",
     "answer cut short: ADDRESS"},
    {"stopped", kStopped, "no connection to the service", "no connection to the service: ADDRESS"},
    {"redirect to file://", static_cast<int>(demo::Fault::RedirectFile),
     "refused: the service redirected to an address that is not http or https",
     "refused: the service redirected to an address that is not http or https: ADDRESS"},
};

// Meetings downloaded and race 3 of the first meeting viewed.
void viewGoodRace(RaceViewSession& s) {
  QVERIFY(s.downloadMeetings());
  QVERIFY(s.doubleClickRace(2));
  QVERIFY(s.window.lstRaces->topLevelItemCount() > 0);
}

// Sets the file size limit of this process for as long as it lives, so a
// write beyond it fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

}  // namespace

class FailedLoadsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  void faultsShowNoEarlierDataAndSaySo_data() {
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    const std::pair<Flow, const char*> flows[] = {
        {Flow::RaceAfterGoodRace, "race view"}, {Flow::Download, "download"}, {Flow::DatedPage, "dated page"}};
    for (const auto& [flow, flowName] : flows)
      for (const FaultWords& f : kFaultWords)
        QTest::addRow("%s, %s", flowName, f.name) << static_cast<int>(flow) << f.fault << QString(f.windowReason);
  }

  void faultsShowNoEarlierDataAndSaySo() {
    QFETCH(int, flow);
    QFETCH(int, fault);
    QFETCH(QString, reason);
    RaceViewSession s;
    viewGoodRace(s);
    const QByteArray access = fileBytes(s.window.appFilePath("access.html"));
    const QByteArray test = fileBytes(s.window.appFilePath("test.html"));
    useSmallLimits(s.window);
    breakService(s, fault);

    QString page;
    switch (static_cast<Flow>(flow)) {
      case Flow::RaceAfterGoodRace:
        page = raceName(s.window.lstRaceName->topLevelItem(3));
        QVERIFY(s.doubleClickRace(3));
        QCOMPARE(s.window.lblTrackName->text(), QString("TrackName: "));
        QCOMPARE(s.window.lblRaceNumber->text(), QString(" "));
        QVERIFY(!viewed(s.window.lstRaceName->topLevelItem(3)));
        break;
      case Flow::Download:
        page = "The race meetings";
        QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);
        QCOMPARE(s.window.cmbDateRaces->count(), 0);
        QCOMPARE(s.window.lstRaceName->topLevelItemCount(), 0);
        break;
      case Flow::DatedPage:
        page = "The meetings of " + s.window.cmbDateRaces->itemText(0);
        s.window.cmbDateRaces->setListIndex(0);
        // The date box shows the date chosen, over empty boxes and lists.
        QCOMPARE(s.window.cmbDateRaces->currentIndex(), 0);
        QCOMPARE(s.window.lstRaceName->topLevelItemCount(), 0);
        break;
    }
    QCOMPARE(s.window.cmbTrackName->count() == 0, static_cast<Flow>(flow) != Flow::RaceAfterGoodRace);
    QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 0);
    QCOMPARE(notice(s.window), page + " could not be loaded: " + reason + ".");
    QCOMPARE(fileBytes(s.window.appFilePath("access.html")), access);
    QCOMPARE(fileBytes(s.window.appFilePath("test.html")), test);
    QVERIFY(s.window.pgBar->isHidden());
    verifyIdle(s.window);
  }

  // placewise-cli fetching the meeting selection page says each failure in
  // the window's words, after the address, and ends with status 1.
  void commandLineSaysEachFaultInTheWindowsWords() {
    QTemporaryDir scratch;
    for (const FaultWords& f : kFaultWords) {
      RaceViewSession s;
      breakService(s, f.fault);
      const std::string address = meetingSelectionAddress(s.window.serviceBaseUrl.toStdString());
      const testing::CliOutcome outcome =
          testing::runProgram(PLACEWISE_CLI, {"meetings", address}, scratch.path().toStdString());
      QString expected = QString("placewise-cli: %1\n").arg(f.cliMessage);
      expected.replace("ADDRESS", QString::fromStdString(address));
      QCOMPARE(QString::fromStdString(outcome.err), expected);
      QCOMPARE(outcome.status, 1);
    }
  }

  // The next action that succeeds clears the notice.
  void aGoodLoadClearsTheNotice() {
    RaceViewSession s;
    viewGoodRace(s);
    s.failRacePages();
    QVERIFY(s.doubleClickRace(3));
    QVERIFY(!notice(s.window).isEmpty());
    s.server.setFault({});
    QVERIFY(s.doubleClickRace(3));
    QVERIFY(s.window.lstRaces->topLevelItemCount() > 0);
    QVERIFY(s.window.lblNotice->isHidden());
  }

  // A page that loads but holds no runners: said, nothing listed.
  void notARaceFormPage() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    const QTreeWidgetItem* race = s.window.lstRaceName->topLevelItem(3);
    s.server.setPage("/cgi-bin/qmr/memdeliver.pl/" + race->text(0).mid(1).toStdString() +
                         race->text(1).toStdString() + ".htm?qmr3",
                     "<HTML><HEAD><TITLE>Maintenance</TITLE></HEAD><BODY>Back soon</BODY></HTML>");
    QVERIFY(s.doubleClickRace(3));
    QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
    QCOMPARE(notice(s.window), raceName(race) + " is not a race form page.");
    verifyIdle(s.window);
  }

  // A test.html that cannot be written whole (the disk full part-way) is a
  // failed load: the old file stays whole and nothing of either is listed.
  void aWriteThatFailsIsAFailedLoad() {
    RaceViewSession s;
    viewGoodRace(s);
    const QByteArray test = fileBytes(s.window.appFilePath("test.html"));
    QVERIFY(test.size() > 2048);
    const QString page = raceName(s.window.lstRaceName->topLevelItem(3));
    {
      const FileSizeLimit full(2048);
      QVERIFY(s.doubleClickRace(3));
    }
    QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
    QCOMPARE(notice(s.window), page + " could not be loaded: the disk space allowed to this user is used up.");
    QCOMPARE(fileBytes(s.window.appFilePath("test.html")), test);
    QCOMPARE(QDir(s.appDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"access.html", "test.html"}));
    verifyIdle(s.window);
  }

  // While a race page is held open the window keeps handling events (a
  // 50 ms timer never waits a second), paints again after its first
  // moments, shows the bar as a busy indicator,
  // keeps "Exit" alone enabled; Escape cancels and says so.
  void heldTransferKeepsTheWindowLiveAndEscapeCancels() {
    RaceViewSession s;
    viewGoodRace(s);
    holdRacePages(s, 30s);
    const QString page = raceName(s.window.lstRaceName->topLevelItem(3));
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, sinceTick.restart());
    });
    bool busyIndicator = false, onlyExitEnabled = false;
    QTimer::singleShot(1500, &s.window, [&] {
      busyIndicator = s.window.updatesEnabled() && s.window.pgBar->isVisible() && s.window.pgBar->maximum() == 0;
      onlyExitEnabled = s.window.cmdExit->isEnabled() && !s.window.cmdDownload->isEnabled() &&
                        !s.window.lstRaceName->isEnabled();
      QTest::keyClick(&s.window, Qt::Key_Escape);
    });
    sinceTick.start();
    ticks.start(50);
    QVERIFY(s.doubleClickRace(3));
    ticks.stop();

    QVERIFY(busyIndicator);
    QVERIFY(onlyExitEnabled);
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    QCOMPARE(notice(s.window), page + " was not loaded: cancelled.");
    QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
    QVERIFY(s.window.pgBar->isHidden());
    verifyIdle(s.window);
  }

  // Closing the window during a held load ends the wait at once (the hold
  // is far longer than this test waits) and removes the working files.
  void closingDuringAHeldLoadEndsTheWaitAndRemovesTheFiles() {
    RaceViewSession s;
    viewGoodRace(s);
    holdRacePages(s, 60s);
    QTimer::singleShot(500, &s.window, [&] { s.window.close(); });
    QElapsedTimer waited;
    waited.start();
    QVERIFY(s.doubleClickRace(3));
    QVERIFY2(waited.elapsed() < 10'000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(QDir(s.appDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  // A banner site that holds its connection: the banner step gives up on
  // its own short limits, well before the 30 s of the other transfers, and
  // frames the blank page.
  void heldBannerSiteGivesUpSoon() {
    demo::DemoServer site;
    site.start();
    demo::FaultSettings hold;
    hold.fault = demo::Fault::HoldOpen;
    hold.holdOpen = 60s;
    site.setFault(hold);
    QTemporaryDir folder;
    std::unique_ptr<frmParser> main;
    auto* splash = new frmSplash([&]() -> frmParser& {
      if (!main) main = std::make_unique<frmParser>();
      return *main;
    });
    splash->appFolder = folder.path();
    splash->siteBaseUrl = QString::fromStdString(site.siteBaseUrl());
    QElapsedTimer step;
    step.start();
    splash->loadStep();
    QVERIFY2(step.elapsed() < 15'000, qPrintable(QString::number(step.elapsed())));
    QVERIFY(fileBytes(folder.filePath("iFrame_page.html")).contains("<iframe src=\"blank.html\""));
    delete splash;
  }
};

QTEST_MAIN(FailedLoadsTest)
#include "failed_loads_test.moc"
