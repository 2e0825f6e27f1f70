// A whole meeting's sheet against the stand-in service on loopback: every
// race page of a meeting of 8 to 10 races loaded one after another and four
// at a time, from the request to the last race read; medians over many runs,
// printed and not asserted.
#include <cstdio>
#include <vector>

#include "bench/support/timing.hpp"
#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/meeting_sheet_loader.hpp"

using namespace placewise;

namespace {

constexpr int kRuns = 40;

// The first meeting of 8 to 10 races, looking day by day from `from`.
demo::Meeting bigMeeting(demo::Date from, demo::Date& day) {
  for (auto date = std::chrono::sys_days(from);; date += std::chrono::days(1)) {
    for (const demo::Meeting& meeting : demo::generateDay(date).meetings) {
      if (meeting.races.size() < 8) continue;
      day = date;
      return meeting;
    }
  }
}

}  // namespace

int main() {
  using namespace std::chrono_literals;
  demo::DemoServer server;
  server.start();
  demo::Date day;
  const demo::Meeting meeting = bigMeeting(server.today(), day);
  std::vector<RaceListing> races;
  for (const demo::Race& race : meeting.races)
    races.push_back({ascii("m" + meeting.code), ascii(std::to_string(race.number)), race.time, meeting.trackName,
                     race.length});
  std::printf("meeting sheet of %zu races against the stand-in service on loopback\n", races.size());
  double medians[2] = {};
  const std::size_t jobs[2] = {1, 4};
  for (int j = 0; j < 2; ++j) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
      std::size_t failed = 0;
      ms.push_back(bench::elapsedMs([&] {
        for (const SheetRace& race : loadSheetRaces(races, {server.baseUrl(), {}, jobs[j]}))
          failed += race.error.empty() ? 0 : 1;
      }));
      if (failed > 0) {
        std::fprintf(stderr, "%zu races failed\n", failed);
        return 1;
      }
    }
    const bench::Figures f = bench::figures(ms);
    medians[j] = f.median;
    std::printf("  %zu at a time%s median %7.2f ms   p95 %7.2f ms   (%d runs)\n", jobs[j],
                jobs[j] == 1 ? " (one after another):" : ":                   ", f.median, f.p95, kRuns);
  }
  std::printf("  four at a time is %.1fx faster (target: at least 3x, under 60 ms)\n", medians[0] / medians[1]);
  return 0;
}
