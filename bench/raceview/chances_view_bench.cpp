// The race view with and without chances, printed and not asserted (run on
// Xvfb): a double-click on a race to its tips on screen, the tips' chance
// tooltips made from a fitted record or, in the other turn, from none,
// taken in turn race by race, and the difference of the medians. The fit
// is made on 700 of the stand-in's races recorded in a temporary folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/window_chances.hpp"
#include "bench/support/timing.hpp"
#include "raceview_test_support.hpp"
#include "timed_race_view.hpp"
#include "tests/support/stand_in_record.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

constexpr int kRaceRows = 60;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
  {
    RecordStore store(file);
    testing::recordStandInRaces(store, 700);
    const StoredFit fit = fitChances(store, static_cast<std::int64_t>(std::time(nullptr)));
    std::printf("%s\n", fitSummaryLine(fit).c_str());
  }
  RaceViewSession s;
  s.downloadMeetings();
  std::vector<double> with, without;
  for (int meeting = 0; meeting < s.window.cmbTrackName->count() && static_cast<int>(with.size()) < kRaceRows;
       ++meeting) {
    s.window.cmbTrackName->setListIndex(meeting);
    QCoreApplication::processEvents();
    for (int row = 0; row < s.window.lstRaceName->topLevelItemCount(); ++row)
      for (int turn = 0; turn < 2; ++turn) {
        const bool chances = (row + turn) % 2 == 0;
        useChancesOf(chances ? file : std::filesystem::path());
        (chances ? with : without).push_back(timedRaceView(s, row));
      }
  }
  const bench::Figures a = bench::figures(with), b = bench::figures(without);
  std::printf(
      "double-click to tips shown, %zu races each way: with chances median %.3f ms (p95 %.3f), "
      "without median %.3f ms (p95 %.3f); difference %.3f ms\n",
      with.size(), a.median, a.p95, b.median, b.p95, a.median - b.median);
  return 0;
}
