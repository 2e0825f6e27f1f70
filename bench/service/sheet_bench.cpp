// A whole meeting's sheet against the stand-in service on loopback: every
// race page of a meeting of 10 races loaded one after another and four at a
// time, from the request to the last race read, the two taken in turn run
// after run; medians over many runs, printed and not asserted. Given
// "JOBS RUNS", it loads the sheet only that many at a time, RUNS times, for
// a profiler to watch one side alone.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/timing.hpp"
#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/meeting_sheet_loader.hpp"

using namespace placewise;

namespace {

constexpr int kRuns = 40;

// The first meeting of 10 races, looking day by day from `from`.
demo::Meeting bigMeeting(demo::Date from, demo::Date& day) {
  for (auto date = std::chrono::sys_days(from);; date += std::chrono::days(1)) {
    for (const demo::Meeting& meeting : demo::generateDay(date).meetings) {
      if (meeting.races.size() < 10) continue;
      day = date;
      return meeting;
    }
  }
}

// One load of the whole sheet, `jobs` at a time; false when a race failed.
bool loadOnce(const std::vector<RaceListing>& races, const std::string& base, std::size_t jobs, double& ms) {
  std::size_t failed = 0;
  ms = bench::elapsedMs([&] {
    for (const SheetRace& race : loadSheetRaces(races, {base, {}, jobs})) failed += race.error.empty() ? 0 : 1;
  });
  if (failed > 0) std::fprintf(stderr, "%zu races failed\n", failed);
  return failed == 0;
}

// Medians of one sheet loaded one race after another and four at a time,
// the two in turn.
bool measure(const std::vector<RaceListing>& races, const std::string& base, int runs, double (&medians)[2]) {
  const std::size_t jobs[2] = {1, 4};
  std::vector<double> ms[2];
  for (int run = 0; run < runs; ++run) {
    for (int j = 0; j < 2; ++j) {
      double one = 0;
      if (!loadOnce(races, base, jobs[j], one)) return false;
      ms[j].push_back(one);
    }
  }
  for (int j = 0; j < 2; ++j) {
    const bench::Figures f = bench::figures(ms[j]);
    medians[j] = f.median;
    std::printf("  %zu at a time%s median %7.2f ms   p95 %7.2f ms   (%d runs)\n", jobs[j],
                jobs[j] == 1 ? " (one after another):" : ":                   ", f.median, f.p95, runs);
  }
  std::printf("  four at a time is %.2fx faster\n", medians[0] / medians[1]);
  return true;
}

// One side alone, for a profiler: the sheet loaded `runs` times, `jobs` at
// a time, after one load that starts the page reader.
int profileOneSide(const std::vector<RaceListing>& races, const std::string& base, std::size_t jobs, int runs) {
  double ms = 0;
  if (!loadOnce(races, base, jobs, ms)) return 1;
  std::vector<double> all;
  for (int run = 0; run < runs; ++run) {
    if (!loadOnce(races, base, jobs, ms)) return 1;
    all.push_back(ms);
  }
  std::printf("  %zu at a time: median %.2f ms (%d runs)\n", jobs, bench::figures(all).median, runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  demo::DemoServer server;
  server.start();
  demo::Date day;
  const demo::Meeting meeting = bigMeeting(server.today(), day);
  std::vector<RaceListing> races;
  for (const demo::Race& race : meeting.races)
    races.push_back({ascii("m" + meeting.code), ascii(std::to_string(race.number)), race.time, meeting.trackName,
                     race.length});
  if (argc == 3) return profileOneSide(races, server.baseUrl(), std::strtoul(argv[1], nullptr, 10), std::atoi(argv[2]));
  double medians[2] = {};
  std::printf("meeting sheet of %zu races against the stand-in service on loopback (%u processors)\n", races.size(),
              std::thread::hardware_concurrency());
  if (!measure(races, server.baseUrl(), kRuns, medians)) return 1;
  std::printf("  (target: at least 1.7x on two processors; with no time on the wire the work is\n"
              "   processor-bound, so four at a time cannot gain more than the processors there are)\n");
  // A service across the internet answers after some tens of milliseconds;
  // the same meeting with every page answered 20 ms late.
  demo::FaultSettings late;
  late.fault = demo::Fault::Delay;
  late.delay = 20ms;
  server.setFault(late);
  std::printf("the same meeting with every race page answered 20 ms late (target: at least 3x)\n");
  if (!measure(races, server.baseUrl(), kRuns / 4, medians)) return 1;
  return 0;
}
