// Race view figures, printed and not asserted:
//  (a) the time from a double-click on a race to its tips on screen, over
//      the races of several days of a stand-in service on loopback;
//  (b) the same race page loaded in a browser view until its load finishes,
//      taken in turn with (a), race by race, and the ratio of the two medians;
//  (c) cold start of the whole program to the disclaimer drawn;
//  (d) peak memory of the whole program (all its processes) after a race view.
// The browser engine is set up as the program sets it up, so the window
// measured is drawn as the user's is. run_raceview_bench.sh runs it on a
// real display (Xvfb when none is given) and on the offscreen platform.
// The browser view asks for the pages uncompressed, as the window does;
// RACEVIEW_BENCH_COMPRESSED=1 lets it ask for them compressed, as the
// figures before it were taken.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/banner_view.hpp"
#include "app/program_style.hpp"

#include "bench/support/timing.hpp"
#include "driven_program.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

constexpr int kMinimumRaces = 60;
constexpr int kColdStarts = 5;
// Between turns: the side that just ran draws what it loaded (the browser
// view draws its page after its load has finished, on this same thread)
// before the other side's clock starts.
constexpr int kSettleMs = 100;

using placewise::bench::Figures;
using placewise::bench::elapsedMs;
using placewise::bench::figures;

struct RaceViewTimes {
  std::vector<double> filled;   // double-click until the handler returns
  std::vector<double> shown;    // ... and the pending paint events are done
  std::vector<double> browser;  // the same page in the browser view, loaded
};

// The window's transfer asks for the page as it is. A browser asks for it
// compressed, and the stand-in service, which runs in this process, would
// spend more time compressing each page than sending it: the browser view
// asks for the page as it is too.
class UncompressedPages : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    info.setHttpHeader("Accept-Encoding", "identity");
  }
};

// A browser view that loads one address at a time until its load finishes.
class BrowserView {
 public:
  BrowserView() {
    if (qEnvironmentVariableIsEmpty("RACEVIEW_BENCH_COMPRESSED"))
      view_.page()->profile()->setUrlRequestInterceptor(&uncompressed_);
    view_.resize(800, 600);
    view_.show();
  }
  double loadMs(const QString& address) {
    QEventLoop loop;
    const auto done = QObject::connect(&view_, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    const double ms = elapsedMs([&] {
      view_.load(QUrl(address));
      loop.exec();
    });
    QObject::disconnect(done);
    return ms;
  }

 private:
  UncompressedPages uncompressed_;
  QWebEngineView view_;
};

QString raceAddress(const RaceViewSession& s, const QTreeWidgetItem* race) {
  return QString::fromStdString(s.server.baseUrl()) + "/cgi-bin/qmr/memdeliver.pl/" + race->text(0).mid(1) +
         race->text(1) + ".htm?qmr3";
}

// One race viewed in the window, then the same page in the browser view.
void timeRaceInTurn(RaceViewSession& s, BrowserView& browser, int row, RaceViewTimes& times) {
  const QString address = raceAddress(s, s.window.lstRaceName->topLevelItem(row));
  // The user double-clicks in the main window: it is the active one, as
  // after the browser view's turn it would not be.
  s.window.activateWindow();
  if (!QTest::qWaitForWindowActive(&s.window, 1000)) std::fprintf(stderr, "main window not active\n");
  QElapsedTimer timer;
  timer.start();
  s.doubleClickRace(row);
  times.filled.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  QCoreApplication::processEvents();
  times.shown.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  if (s.window.lstResults->topLevelItemCount() == 0 && s.window.lstRaces->topLevelItemCount() >= 3)
    std::fprintf(stderr, "no tips for %s\n", qPrintable(address));
  QTest::qWait(kSettleMs);
  times.browser.push_back(browser.loadMs(address));
  QTest::qWait(kSettleMs);
}

// Every race of every meeting of the dates the date box offers, newest
// first, until enough races were viewed, each taken in turn with the
// browser view.
RaceViewTimes timeRaceViews(RaceViewSession& s) {
  RaceViewTimes times;
  BrowserView browser;
  s.downloadMeetings();
  for (int date = s.window.cmbDateRaces->count() - 1;
       date >= 0 && static_cast<int>(times.shown.size()) < kMinimumRaces; --date) {
    s.window.cmbDateRaces->setListIndex(date);
    for (int meeting = 0; meeting < s.window.cmbTrackName->count(); ++meeting) {
      s.window.cmbTrackName->setListIndex(meeting);
      QCoreApplication::processEvents();
      for (int row = 0; row < s.window.lstRaceName->topLevelItemCount(); ++row)
        timeRaceInTurn(s, browser, row, times);
    }
  }
  return times;
}

// Process start to "painted frmSplash", each copy in a fresh folder.
std::vector<double> timeColdStarts(const std::string& baseUrl) {
  std::vector<double> times;
  for (int i = 0; i < kColdStarts; ++i) {
    const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
    QElapsedTimer timer;
    timer.start();
    DrivenProgram program(folder, QString::fromStdString(baseUrl));
    if (program.waitFor("painted frmSplash")) times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return times;
}

// The peak resident size (VmHWM) of a process, in kB; 0 when unknown.
long peakKb(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return 0;
}

// A process and all its descendants.
std::vector<qint64> processTree(qint64 pid) {
  std::vector<qint64> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const QString& task : QDir(QString("/proc/%1/task").arg(tree[i])).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile children(QString("/proc/%1/task/%2/children").arg(tree[i]).arg(task));
      if (!children.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& child : children.readAll().split(' '))
        if (!child.trimmed().isEmpty()) tree.push_back(child.trimmed().toLongLong());
    }
  return tree;
}

void printPeakMemory(const std::string& baseUrl) {
  const ProgramFolder folder(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM));
  DrivenProgram program(folder, QString::fromStdString(baseUrl));
  if (!program.waitFor("painted frmSplash") || !program.command("agree") || !program.command("download") ||
      !program.command("race 3") || !program.command("settle 500")) {
    std::printf("(d) peak memory: the program could not be driven to a race view\n");
    return;
  }
  const std::vector<qint64> tree = processTree(program.process().processId());
  long total = 0;
  for (qint64 pid : tree) total += peakKb(pid);
  std::printf("(d) peak memory after a race view: program %.1f MiB; all %zu processes %.1f MiB\n",
              peakKb(tree.front()) / 1024.0, tree.size(), total / 1024.0);
  program.process().write("exit\n");
  program.process().waitForFinished(10'000);
}

}  // namespace

int main(int argc, char** argv) {
  configureBrowserEngine();
  QApplication app(argc, argv);
  useProgramStyle();
  std::printf("platform %s, %u processors\n", qPrintable(QGuiApplication::platformName()),
              std::thread::hardware_concurrency());
  std::string baseUrl;
  {
    RaceViewSession s;
    baseUrl = s.server.baseUrl();
    const RaceViewTimes times = timeRaceViews(s);
    const Figures filled = figures(times.filled);
    const Figures a = figures(times.shown);
    std::printf("(a) double-click to tips shown, %zu races: median %.2f ms, p95 %.2f ms "
                "(to the lists filled, before painting: median %.2f ms, p95 %.2f ms)\n",
                times.shown.size(), a.median, a.p95, filled.median, filled.p95);
    const Figures b = figures(times.browser);
    std::printf("(b) the same pages in a browser view to load finished, in turn with (a): median %.2f ms, "
                "p95 %.2f ms; ours is %.1fx faster (median)\n",
                b.median, b.p95, a.median > 0 ? b.median / a.median : 0.0);

    const Figures c = figures(timeColdStarts(baseUrl));
    std::printf("(c) cold start to the disclaimer drawn, %d starts: median %.0f ms, slowest %.0f ms\n", kColdStarts,
                c.median, c.p95);
    printPeakMemory(baseUrl);
  }
  return 0;
}
