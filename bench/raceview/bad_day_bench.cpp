// Figures of a bad day, printed and not asserted:
//  (a) start of the whole program to the main window drawn, with the maker's
//      site holding the banner request open;
//  (b) the close box pressed during a held race page load, to the end of the
//      program's process;
//  (c) the longest stretch in which the window handled no events while the
//      meeting download was held open (a 5 ms timer's longest gap).
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <vector>

#include "bench/support/timing.hpp"
#include "driven_program.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;
using namespace std::chrono_literals;

namespace {

constexpr int kRuns = 3;

void hold(demo::DemoServer& server, const char* path, std::chrono::milliseconds time) {
  demo::FaultSettings fault;
  fault.fault = demo::Fault::HoldOpen;
  fault.holdOpen = time;
  fault.pathContains = path;
  server.setFault(fault);
}

// Process start to the disclaimer drawn, and on to the main window drawn
// after "I Agree"; negative when a step did not come.
std::pair<double, double> startWithHeldBanner(const QString& twin) {
  demo::DemoServer server;
  server.start();
  hold(server, "adsbase", 60s);
  const ProgramFolder folder(twin);
  QElapsedTimer clock;
  clock.start();
  DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
  if (!program.waitFor("painted frmSplash")) return {-1, -1};
  const double disclaimer = static_cast<double>(clock.elapsed());
  program.process().write("agree\n");
  if (!program.waitFor("painted frmParser")) return {disclaimer, -1};
  return {disclaimer, static_cast<double>(clock.elapsed())};
}

// From the close box pressed (the program says "closing") to its process
// gone, while a race page is held open for far longer.
double closeDuringHeldRaceLoad(const QString& twin) {
  demo::DemoServer server;
  server.start();
  const ProgramFolder folder(twin);
  DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
  if (!program.waitFor("painted frmSplash") || !program.command("agree") || !program.command("download")) return -1;
  hold(server, "memdeliver", 100s);
  program.command("close-in 300");
  program.process().write("race 1\n");
  if (!program.waitFor("closing")) return -1;
  QElapsedTimer clock;
  clock.start();
  if (!program.process().waitForFinished(60'000)) return -1;
  return static_cast<double>(clock.elapsed());
}

// The meeting download held open for 3 s, then cancelled with Escape.
double longestEventGapDuringHeldDownload() {
  RaceViewSession s;
  hold(s.server, "access.pl", 10s);
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  QTimer::singleShot(3000, &s.window, [&] { QTest::keyClick(&s.window, Qt::Key_Escape); });
  sinceTick.start();
  ticks.start(5);
  QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);
  ticks.stop();
  return static_cast<double>(longest);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString twin = QStringLiteral(PLACEWISE_DRIVEN_PROGRAM);
  std::vector<double> disclaimer, mainWindow, close, gap;
  for (int run = 0; run < kRuns; ++run) {
    const auto [shown, main] = startWithHeldBanner(twin);
    disclaimer.push_back(shown);
    mainWindow.push_back(main);
    close.push_back(closeDuringHeldRaceLoad(twin));
    gap.push_back(longestEventGapDuringHeldDownload());
  }
  using placewise::bench::figures;
  std::printf("banner site held open: disclaimer drawn after %.0f ms, main window drawn after %.0f ms from "
              "process start (median of %d; target 6000 ms)\n",
              figures(disclaimer).median, figures(mainWindow).median, kRuns);
  std::printf("close box during a held race load to process end: median %.0f ms, worst %.0f ms (target 1000 ms)\n",
              figures(close).median, *std::max_element(close.begin(), close.end()));
  std::printf("held meeting download: longest stretch without window events median %.0f ms, worst %.0f ms "
              "(target 100 ms)\n",
              figures(gap).median, *std::max_element(gap.begin(), gap.end()));
  return 0;
}
