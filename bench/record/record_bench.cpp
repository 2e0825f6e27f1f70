// The record at scale: 100,000 races of the stand-in service's pages with
// results, built here in a temporary folder. Prints the time to record one
// race, to import 10,000 result rows, to make the report (and, apart, its
// figures from the races once read) and to backtest, and the database bytes
// per race with the page kept.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/timing.hpp"
#include "demo/generator.hpp"
#include "record/record_store.hpp"
#include "record/record_numbers.hpp"
#include "tests/support/stand_in_record.hpp"

namespace placewise {
namespace {

// With 100,000 races and 10,000 rows a batch, build imports ten batches, each race in exactly one;
// the batch loop assumes kRaces is a multiple of kImportRows.
constexpr int kRaces = 100000;
constexpr int kImportRows = 10000;

// The races of the stand-in's days from 1 January 2026 on, as the program
// reads their pages, until there are `count`.
std::vector<ShownRace> standInRaces(int count) {
  std::vector<ShownRace> races;
  std::chrono::sys_days day{std::chrono::year(2026) / 1 / 1};
  // Whole days are added at a time, so the last day usually overshoots `count`.
  for (; static_cast<int>(races.size()) < count; day += std::chrono::days(1)) {
    const demo::RaceDay raceDay = demo::generateDay(std::chrono::year_month_day(day));
    for (const demo::Meeting& meeting : raceDay.meetings)
      for (const demo::Race& race : meeting.races) races.push_back(testing::standInShownRace(raceDay, meeting, race));
  }
  // Trims the overshoot from the last day so exactly `count` races are returned, in day order.
  races.resize(static_cast<std::size_t>(count));
  return races;
}

// A result row for the race: four of its runners that started, in a random
// order, the starters and made-up dividends.
std::string resultRow(const ShownRace& race, std::mt19937& random) {
  // Starters are the runners whose row text is not scratched, each taken by the number its row
  // text starts with.
  std::vector<int> starters;
  for (const RunnerRow& row : race.report.runners)
    if (!isScratched(row.rowText)) starters.push_back(leadingNumber(row.rowText));
  std::shuffle(starters.begin(), starters.end(), random);
  std::string placings;
  // At most four placings: with six starters the row lists four numbers and gives 6 as the
  // starters field; with three starters it lists all three.
  for (std::size_t k = 0; k < std::min<std::size_t>(4, starters.size()); ++k)
    placings += (k ? " " : "") + std::to_string(starters[k]);
  return race.date + "," + toUtf8(race.meetingLink) + "," + std::to_string(race.raceNo) + "," + placings + "," +
         std::to_string(starters.size()) + ",6.5,2.1 1.8 2.6 3.4\n";
}

// Sums the SQLite database with its write-ahead log and shared-memory files; a file that is absent
// sets the error code instead of throwing and adds nothing.
std::uintmax_t databaseBytes(const std::filesystem::path& file) {
  std::uintmax_t bytes = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(file.string() + suffix, missing);
    if (!missing) bytes += size;
  }
  return bytes;
}

// Processor time of the whole process, every thread included, in milliseconds.
double processorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Median wall-clock and processor milliseconds of `runs` runs of `action`.
std::pair<double, double> timed(int runs, const std::function<void()>& action) {
  std::vector<double> wall, processor;
  for (int k = 0; k < runs; ++k) {
    // The processor reading is taken around the same call that elapsedMs times, so both figures
    // cover one run of `action`.
    const double before = processorMs();
    wall.push_back(bench::elapsedMs(action));
    processor.push_back(processorMs() - before);
  }
  return {bench::figures(wall).median, bench::figures(processor).median};
}

void reportAndBacktest(const std::filesystem::path& file) {
  RecordStore store(file);
  RecordReport report;
  // Five runs; `report` keeps the last run's result so its figures can be printed.
  const auto [reportWall, reportProcessor] = timed(5, [&] { report = store.report({}); });
  std::printf("report over %d races with results: median %.0f ms (processor %.0f ms); any tip placed %.3f, "
              "chance %.3f\n",
              report.racesWithResults, reportWall, reportProcessor, report.figures.anyTipPlaced.value(),
              report.figures.chanceAny);
  // The races are read once, outside the timing, so the next figure covers only reportOf working
  // on lines already in memory.
  const std::vector<RaceLine> lines = store.raceLines({});
  const auto [figuresWall, figuresProcessor] = timed(5, [&] { report = reportOf(lines, {}); });
  std::printf("report's figures from the %zu races read: median %.0f ms (processor %.0f ms); any tip placed p %.3g\n",
              lines.size(), figuresWall, figuresProcessor, report.figures.anyTipPlaced.pValue);
  // Backtest gets three runs, and its race count comes from its own last result.
  const auto [backtestWall, backtestProcessor] = timed(3, [&] { report = store.backtest({}, {}); });
  std::printf("backtest over %d races: median %.0f ms (processor %.0f ms)\n", report.racesWithResults, backtestWall,
              backtestProcessor);
}

void build(const std::filesystem::path& file) {
  std::printf("generating %d stand-in races...\n", kRaces);
  const std::vector<ShownRace> races = standInRaces(kRaces);
  std::vector<double> recordMs;
  {
    RecordStore store(file);
    for (const ShownRace& race : races) recordMs.push_back(bench::elapsedMs([&] { store.recordRace(race); }));
  }
  const bench::Figures record = bench::figures(recordMs);
  std::printf("record one race (one transaction): median %.3f ms, p95 %.3f ms\n", record.median, record.p95);
  std::printf("database bytes per race, page kept: %.0f\n",
              static_cast<double>(databaseBytes(file)) / static_cast<double>(kRaces));

  // A fixed seed gives the same shuffled placings on every run.
  std::mt19937 random(17);
  RecordStore store(file);
  std::vector<double> importMs;
  for (int first = 0; first < kRaces; first += kImportRows) {
    // Each batch is a complete CSV of its own, header first.
    std::string csv = "date,meeting,race,placings,starters,win dividend,place dividends\n";
    for (int r = first; r < first + kImportRows; ++r) csv += resultRow(races[static_cast<std::size_t>(r)], random);
    // Only importResults is timed; building the CSV text is left out.
    importMs.push_back(bench::elapsedMs([&] { store.importResults(csv); }));
  }
  std::printf("import %d CSV result rows: median %.0f ms, p95 %.0f ms\n", kImportRows,
              bench::figures(importMs).median, bench::figures(importMs).p95);
}

void run() {
  // When PLACEWISE_BENCH_RECORD names a database file, it is built only if it does not exist yet
  // and is never removed, so later runs time just the report and backtest.
  const char* kept = std::getenv("PLACEWISE_BENCH_RECORD");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("placewise_record_bench_" + std::to_string(getpid()));
  const std::filesystem::path file = kept ? std::filesystem::path(kept) : folder / "record.sqlite";
  if (!kept || !std::filesystem::exists(file)) build(file);
  reportAndBacktest(file);
  if (!kept) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace placewise

int main() {
  // Any exception from building or timing ends the program with status 1 and its message on
  // standard error.
  try {
    placewise::run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
