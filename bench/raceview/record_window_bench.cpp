// Record window figures, printed and not asserted; run on a real display
// (Xvfb, QT_QPA_PLATFORM=xcb): the longest gap between two repaints of the
// record window, asked for every 10 ms, while the window
//  (a) imports a results CSV of 5,000 rows,
//  (b) imports a 60 MiB CSV file that is refused,
//  (c) reads and imports while another process holds the record's write
//      lock for 3 s,
//  (f) fetches results from a service that holds every page open, until
//      Cancel (with the time Cancel takes to leave the busy state and to end
//      the fetch's work),
// each beside the same work done on the window thread, as the window did it
// before, the two taken in turn three times; and, to set them against, the
// gap with nothing running and while the report is read again.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "app/record_window.hpp"
#include "demo/server.hpp"
#include "record/results_csv.hpp"
#include "service/addresses.hpp"
#include "tests/record/record_test_support.hpp"
#include "tests/support/cli_process.hpp"

using namespace placewise;

namespace {

constexpr int kDays = 500, kRacesADay = 10;  // 5,000 races
constexpr int kRuns = 3;
constexpr int kLockMs = 3000;

std::string dayOf(int d) {
  const std::chrono::sys_days day = std::chrono::sys_days{std::chrono::year{2020} / 1 / 1} + std::chrono::days{d};
  const std::chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

void makeRecord(const std::filesystem::path& file, const QString& validCsv, const QString& refusedCsv) {
  RecordStore record(file);
  std::ofstream csv(validCsv.toStdString());
  csv << "date,meeting,race,placings,starters,win,place\n";
  for (int d = 0; d < kDays; ++d)
    for (int r = 1; r <= kRacesADay; ++r) {
      record.recordRace(testing::shownRace(dayOf(d), r));
      csv << dayOf(d) << ",M1," << r << ",4 7 1,8,5.4,1.9 2.1 3\n";
    }
  std::ofstream refused(refusedCsv.toStdString());
  refused << "date,meeting,race,placings,starters\n";
  std::string rows;
  for (std::size_t i = 0; i < (60u << 20) / 2; ++i) rows += "x\n";
  refused << rows;
}

// The longest time without a repaint of `window` while `action` runs and
// until its work has come back, the window asked to repaint every 10 ms.
double longestPaintGap(RecordWindow& window, const std::function<void()>& action) {
  struct Watch : QObject {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
      }
      return false;
    }
  } watch;
  QTimer ask;
  QObject::connect(&ask, &QTimer::timeout, &window, [&window] { window.update(); });
  ask.start(10);
  window.installEventFilter(&watch);
  watch.clock.start();
  action();
  while (window.isBusy()) QTest::qWait(5);
  QTest::qWait(30);
  window.removeEventFilter(&watch);
  return static_cast<double>(std::max(watch.longest, watch.clock.nsecsElapsed() - watch.last)) / 1e6;
}

// Another process holding the record's write lock for kLockMs; returns once
// it holds it.
pid_t holdWriteLock(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  const std::filesystem::path said = scratch / "holder.out";
  std::vector<std::string> args = {RECORD_LOCK_HOLDER, file.string(), std::to_string(kLockMs)};
  std::vector<char*> argv = testing::pointersTo(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  while (testing::fileText(said).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return pid;
}

// The import as the window did it before: the file read and kept on the
// window thread.
void importOnWindowThread(const std::filesystem::path& file, const QString& path) {
  try {
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RecordStore(file).importResults(csv);
  } catch (const std::exception&) {
    // A refused file is part of what is timed.
  }
}

void alone(const char* what, RecordWindow& window, const std::function<void()>& action) {
  std::vector<double> gaps;
  for (int run = 0; run < kRuns; ++run) gaps.push_back(longestPaintGap(window, action));
  std::printf("%s: longest repaint gap %.0f ms (runs:", what, *std::max_element(gaps.begin(), gaps.end()));
  for (double ms : gaps) std::printf(" %.0f", ms);
  std::printf(")\n");
}

void figure(const char* what, RecordWindow& window, const std::function<void()>& offThread,
            const std::function<void()>& onThread) {
  std::vector<double> off, on;
  for (int run = 0; run < kRuns; ++run) {
    off.push_back(longestPaintGap(window, offThread));
    on.push_back(longestPaintGap(window, onThread));
  }
  std::printf("%s: longest repaint gap, off the window thread %.0f ms (runs:", what,
              *std::max_element(off.begin(), off.end()));
  for (double ms : off) std::printf(" %.0f", ms);
  std::printf("), on it %.0f ms (runs:", *std::max_element(on.begin(), on.end()));
  for (double ms : on) std::printf(" %.0f", ms);
  std::printf(")\n");
}

// A fetch of the 5,000 races' results from a stand-in that holds every
// page open, cancelled after 2 s: the longest repaint gap from the click on
// "Fetch results" until the fetch's work has ended, and the time from the
// click on Cancel to the busy state left and to that end.
void cancelledFetch(const std::filesystem::path& file) {
  demo::DemoServer held;
  held.start();
  held.setFault({.fault = demo::Fault::HoldOpen, .holdOpen = std::chrono::seconds(60)});
  RecordWindow window(file, {held.baseUrl(), std::string(kDefaultResultsPath)});
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  while (window.isBusy()) QTest::qWait(5);
  std::vector<double> gaps, left, ended;
  for (int run = 0; run < kRuns; ++run) {
    QSignalSpy fetchEnded(&window, &RecordWindow::fetchEnded);
    gaps.push_back(longestPaintGap(window, [&] {
      QTest::mouseClick(window.btnFetchResults, Qt::LeftButton);
      QTest::qWait(2000);
      QElapsedTimer sinceCancel;
      sinceCancel.start();
      QTest::mouseClick(window.btnCancel, Qt::LeftButton);
      left.push_back(static_cast<double>(sinceCancel.nsecsElapsed()) / 1e6);
      if (window.isBusy()) std::printf("    the busy state was not left on Cancel\n");
      while (fetchEnded.isEmpty()) QTest::qWait(1);
      ended.push_back(static_cast<double>(sinceCancel.nsecsElapsed()) / 1e6);
    }));
  }
  std::printf("(f) fetch against a service holding every page open, cancelled after 2 s: longest repaint gap %.0f ms; "
              "Cancel to busy state left %.1f ms, to the fetch's work ended %.0f ms (slowest of %d)\n",
              *std::max_element(gaps.begin(), gaps.end()), *std::max_element(left.begin(), left.end()),
              *std::max_element(ended.begin(), ended.end()), kRuns);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
  const QString validCsv = folder.filePath("results.csv"), refusedCsv = folder.filePath("refused.csv");
  makeRecord(file, validCsv, refusedCsv);
  std::printf("platform %s, %u processors, a record of %d races\n", qPrintable(QGuiApplication::platformName()),
              std::thread::hardware_concurrency(), kDays * kRacesADay);

  RecordWindow window(file);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  while (window.isBusy()) QTest::qWait(5);

  alone("(idle) nothing running for 2 s", window, [] { QTest::qWait(2000); });
  alone("(r) the report of 5,000 races read again", window, [&] { window.refresh(); });
  cancelledFetch(file);
  figure("(a) import of 5,000 results", window, [&] { window.importResultsFile(validCsv); },
         [&] { importOnWindowThread(file, validCsv); });
  figure("(b) import of a refused 60 MiB file", window, [&] { window.importResultsFile(refusedCsv); },
         [&] { importOnWindowThread(file, refusedCsv); });
  const std::filesystem::path scratch = folder.path().toStdString();
  pid_t holder = 0;
  figure(
      "(c) refresh and import, record held 3 s by another process", window,
      [&] {
        holder = holdWriteLock(file, scratch);
        window.refresh();
        window.importResultsFile(validCsv);
      },
      [&] {
        ::waitpid(holder, nullptr, 0);
        holder = holdWriteLock(file, scratch);
        importOnWindowThread(file, validCsv);
        ::waitpid(holder, nullptr, 0);
      });
  return 0;
}
