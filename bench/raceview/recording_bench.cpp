// Record figures of the window, printed and not asserted (run on Xvfb):
//  (a) a double-click on a race to its tips on screen, with recording on and
//      off, taken in turn race by race, and the difference of the medians;
//  (b) the record window, from asked for to drawn with the record read, on
//      the record named by PLACEWISE_BENCH_RECORD (for instance the
//      100,000-race record that bench/record/record_bench keeps when given
//      the same variable).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/record_window.hpp"
#include "bench/support/timing.hpp"
#include "raceview_test_support.hpp"
#include "timed_race_view.hpp"
#include "record/record_writer.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

constexpr int kRaceRows = 60;

// Each race of the day's meetings viewed twice, recording off and on, the
// order changing from race to race.
void raceViews() {
  QTemporaryDir folder;
  RaceViewSession s;
  s.window.startRecording(folder.filePath("record.sqlite").toStdString());
  std::shared_ptr<RecordWriter> writer = s.window.recording.writer();
  s.downloadMeetings();
  std::vector<double> off, on;
  for (int meeting = 0; meeting < s.window.cmbTrackName->count() && static_cast<int>(on.size()) < kRaceRows;
       ++meeting) {
    s.window.cmbTrackName->setListIndex(meeting);
    QCoreApplication::processEvents();
    for (int row = 0; row < s.window.lstRaceName->topLevelItemCount(); ++row) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool recording = (row + turn) % 2 == 0;
        s.window.recording.setWriter(recording ? writer : nullptr);
        (recording ? on : off).push_back(timedRaceView(s, row));
      }
    }
  }
  writer->waitUntilWritten();
  const bench::Figures a = bench::figures(on), b = bench::figures(off);
  std::printf(
      "(a) double-click to tips shown, %zu races each way: recording median %.2f ms (p95 %.2f), "
      "not recording median %.2f ms (p95 %.2f); difference %.3f ms\n",
      on.size(), a.median, a.p95, b.median, b.p95, a.median - b.median);
}

void recordWindow() {
  const char* file = std::getenv("PLACEWISE_BENCH_RECORD");
  if (!file) {
    std::printf("(b) record window: set PLACEWISE_BENCH_RECORD to a record file to time it\n");
    return;
  }
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto* window = new RecordWindow(file);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    while (window->isBusy()) QTest::qWait(1);
    QCoreApplication::processEvents();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (run == 0) std::printf("    the record holds %d races with results\n", window->report().racesWithResults);
    delete window;
  }
  const bench::Figures f = bench::figures(times);
  std::printf("(b) record window asked for to drawn, 5 openings: median %.0f ms, slowest %.0f ms\n", f.median, f.p95);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  raceViews();
  recordWindow();
  return 0;
}
