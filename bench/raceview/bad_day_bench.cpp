// Figures of a bad day, printed and not asserted:
//  (a) start of the whole program to the main window drawn, with the maker's
//      site holding the banner request open;
//  (b) every way out (Exit, the close box, SIGTERM, SIGHUP, SIGINT), idle
//      and during a held race page load: from the request to the end of the
//      program's process, and to the end of its last helper process (the
//      browser view's and the page worker), with any of its files left;
//  (c) the longest stretch in which the window handled no events while the
//      meeting download was held open (a 5 ms timer's longest gap).
// The close box and Alt+F4 are one request to the program (the window
// system's close), so the close box stands for both.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <map>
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

// The parent of each process on the machine, from /proc.
std::multimap<pid_t, pid_t> childrenByParent() {
  std::multimap<pid_t, pid_t> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) children.emplace(fields[1].toInt(), pid);
  }
  return children;
}

// `root` and every process descended from it.
std::vector<pid_t> processTree(pid_t root) {
  const std::multimap<pid_t, pid_t> children = childrenByParent();
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

// Gone, or a zombie no one has reaped yet.
bool running(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

enum class Way { Exit, CloseBox, Term, Hup, Int };
constexpr std::pair<Way, const char*> kWays[] = {
    {Way::Exit, "Exit"}, {Way::CloseBox, "close box"}, {Way::Term, "SIGTERM"}, {Way::Hup, "SIGHUP"},
    {Way::Int, "SIGINT"}};

struct Ending {
  double processMs = -1, helpersMs = -1;
  QStringList left;  // the program's files still there
};

// The program's own files in its two folders: all but the programs copied in.
QStringList programFiles(const ProgramFolder& folder) {
  QStringList files;
  for (const QString& name : QDir(folder.appDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name != "placewise" && name != "placewise-page-worker") files << name;
  for (const QString& name : QDir(folder.lockDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name.startsWith("placewise")) files << name;
  return files;
}

// The request made `settleMs` after a race page load began (held open for
// far longer when `held`), or on an idle main window; timed from the
// request (for Exit and the close box, from the program saying it acts).
Ending endProgram(const QString& twin, Way way, bool held) {
  demo::DemoServer server;
  server.start();
  const ProgramFolder folder(twin);
  DrivenProgram program(folder, QString::fromStdString(server.baseUrl()));
  if (!program.waitFor("painted frmSplash") || !program.command("agree") || !program.command("download")) return {};
  if (held) hold(server, "memdeliver", 100s);
  constexpr int settleMs = 500;
  if (way == Way::Exit) program.command(QString("exit-in %1").arg(held ? settleMs : 0));
  if (way == Way::CloseBox) program.command(QString("close-in %1").arg(held ? settleMs : 0));
  if (held) program.process().write("race 1\n");
  const pid_t pid = static_cast<pid_t>(program.process().processId());
  std::vector<pid_t> tree;
  QElapsedTimer clock;
  if (way == Way::Exit || way == Way::CloseBox) {
    if (!program.waitFor(way == Way::Exit ? "exiting" : "closing")) return {};
    tree = processTree(pid);
    clock.start();
  } else {
    QThread::msleep(settleMs);
    tree = processTree(pid);
    clock.start();
    ::kill(pid, way == Way::Term ? SIGTERM : way == Way::Hup ? SIGHUP : SIGINT);
  }
  Ending ending;
  if (!program.process().waitForFinished(60'000)) return ending;
  ending.processMs = static_cast<double>(clock.elapsed());
  while (std::any_of(tree.begin(), tree.end(), running) && clock.elapsed() < 60'000) QThread::msleep(5);
  if (std::none_of(tree.begin(), tree.end(), running)) ending.helpersMs = static_cast<double>(clock.elapsed());
  ending.left = programFiles(folder);
  return ending;
}

void printEndings(const QString& twin) {
  for (const bool held : {false, true}) {
    for (const auto& [way, name] : kWays) {
      std::vector<double> process, helpers;
      QStringList left;
      for (int run = 0; run < kRuns; ++run) {
        const Ending ending = endProgram(twin, way, held);
        process.push_back(ending.processMs);
        helpers.push_back(ending.helpersMs);
        for (const QString& file : ending.left)
          if (!left.contains(file)) left << file;
      }
      std::printf("%-9s %s: process ended after median %.0f ms, worst %.0f ms; helpers gone after median %.0f ms, "
                  "worst %.0f ms (target 500 ms); files left: %s\n",
                  name, held ? "during a held race load" : "idle", bench::figures(process).median,
                  *std::max_element(process.begin(), process.end()), bench::figures(helpers).median,
                  *std::max_element(helpers.begin(), helpers.end()),
                  left.isEmpty() ? "none" : qPrintable(left.join(", ")));
    }
  }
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
  std::vector<double> disclaimer, mainWindow, gap;
  for (int run = 0; run < kRuns; ++run) {
    const auto [shown, main] = startWithHeldBanner(twin);
    disclaimer.push_back(shown);
    mainWindow.push_back(main);
    gap.push_back(longestEventGapDuringHeldDownload());
  }
  using placewise::bench::figures;
  std::printf("banner site held open: disclaimer drawn after median %.0f ms, worst %.0f ms (target 1000 ms); main "
              "window drawn after %.0f ms from process start (median of %d)\n",
              figures(disclaimer).median, *std::max_element(disclaimer.begin(), disclaimer.end()),
              figures(mainWindow).median, kRuns);
  printEndings(twin);
  std::printf("held meeting download: longest stretch without window events median %.0f ms, worst %.0f ms "
              "(target 100 ms)\n",
              figures(gap).median, *std::max_element(gap.begin(), gap.end()));
  return 0;
}
