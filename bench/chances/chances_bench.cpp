// The chances' figures (for 100,000 races, or the count given): a fit, the whole walk-forward
// report on them, and the chances of one race (a field of 12 paying three
// places, of 24 paying four). The races are the stand-in's, their pages
// read and their results pages scanned as the program does, held in memory
// so that the figures are the model's own work; loading the record is timed
// by placewise_record_bench's neighbours, not here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <string>

#include "bench/support/timing.hpp"
#include "chances/chance_model.hpp"
#include "chances/walk_forward.hpp"
#include "demo/generator.hpp"
#include "readers/result_page_scanner.hpp"
#include "record/result_page.hpp"
#include "tips/race_report.hpp"

namespace placewise {
namespace {

double processorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall-clock and processor milliseconds of one run: on a machine shared
// with other work the processor time is the figure the code alone earns.
std::pair<double, double> timed(const std::function<void()>& action) {
  const double before = processorMs();
  const double wall = bench::elapsedMs(action);
  return {wall, processorMs() - before};
}

constexpr int kRaces = 100000;

struct Races {
  ChanceData data;
  std::vector<RaceFeatures> some;  // a few races' features, for the one-race figure
};

Races standInRaces(int count) {
  Races races;
  ChanceDataBuilder builder;
  int kept = 0;
  for (std::chrono::sys_days day{std::chrono::year(2026) / 1 / 1}; kept < count; day += std::chrono::days(1)) {
    const demo::RaceDay raceDay = demo::generateDay(std::chrono::year_month_day(day));
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(raceDay.date.year()),
                  static_cast<unsigned>(raceDay.date.month()), static_cast<unsigned>(raceDay.date.day()));
    for (const demo::Meeting& meeting : raceDay.meetings)
      for (const demo::Race& race : meeting.races) {
        if (kept == count) break;
        const RaceFeatures features = raceFeatures(raceInputs(raceReport(fromAnsi(demo::renderRacePage(raceDay, meeting, race)))));
        Text page = fromAnsi(demo::renderResultPage(raceDay, meeting, race));
        const RaceWithoutResult fetched{0, date, u"m" + ascii(meeting.code), meeting.name, race.number, {}};
        const std::optional<RaceResult> result = resultFromPage(scanResultPage(page), fetched).result;
        if (!result) continue;
        const int paid = result->starters < 5 ? 1 : result->starters < 8 ? 2 : 3;
        if (builder.add(features, result->placings, paid, date)) ++kept;
        if (races.some.size() < 200) races.some.push_back(features);
      }
  }
  races.data = builder.finish();
  return races;
}

RaceFeatures fieldOf(const std::vector<RaceFeatures>& some, Eigen::Index runners) {
  RaceFeatures field;
  field.x.resize(runners, kFeatureColumns);
  Eigen::Index row = 0;
  for (const RaceFeatures& race : some)
    for (Eigen::Index i = 0; i < race.x.rows() && row < runners; ++i, ++row) {
      field.x.row(row) = race.x.row(i);
      field.numbers.push_back(static_cast<int>(row) + 1);
    }
  return field;
}

void oneRace(const ChanceModel& model, const RaceFeatures& field, int places) {
  constexpr int kCalls = 20000;
  double sink = 0.0;
  const double ms = bench::elapsedMs([&] {
    for (int k = 0; k < kCalls; ++k) sink += raceChances(model, field, places).front().place;
  });
  std::printf("chances of one race of %d runners paying %d places: %.2f us (%.0f)\n", static_cast<int>(field.x.rows()),
              places, ms * 1000.0 / kCalls, sink > 0 ? 1.0 : 0.0);
}

}  // namespace
}  // namespace placewise

int main(int argc, char** argv) {
  using namespace placewise;
  const int count = argc > 1 ? std::atoi(argv[1]) : kRaces;
  std::printf("reading %d stand-in races...\n", count);
  const Races races = standInRaces(count);
  std::printf("%d races, %d runners\n", races.data.races(), static_cast<int>(races.data.x.rows()));
  ChanceModel model;
  for (const auto& [what, features] : {std::pair{"the full model's 3", fullModelFeatures()},
                                       std::pair{"all 11 candidate", candidateFeatures()}})
    for (int run = 0; run < 3; ++run) {
      const auto [wall, processor] = timed([&] { model = fitModel(races.data, features, races.data.races()); });
      std::printf("fit of %s features on %d races: %.0f ms (processor %.0f ms)\n", what, races.data.races(), wall,
                  processor);
    }
  WalkForwardReport report;
  const auto [walkWall, walkProcessor] = timed([&] { report = walkForward(races.data); });
  std::printf("walk-forward report on %d races (%d judged, %d fits of each model): %.0f ms (processor %.0f ms)\n",
              races.data.races(), report.racesJudged, report.fits, walkWall, walkProcessor);
  model = fitModel(races.data, fullModelFeatures(), races.data.races());
  oneRace(model, fieldOf(races.some, 12), 3);
  oneRace(model, fieldOf(races.some, 24), 3);
  oneRace(model, fieldOf(races.some, 24), 4);
  return 0;
}
