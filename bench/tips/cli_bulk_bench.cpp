// placewise-cli race over many saved race pages in one call, beside the
// floor of opening and reading the same files in one process (this program
// started again with --read-floor), both whole processes with their output
// drained from a pipe. The two sides are
// taken in turn, run after run; medians of wall time and the peak memory of
// the placewise-cli runs are printed for 1,000 and 10,000 pages, so that
// memory that grows with the pages shows. Pages are the stand-in service's
// race pages of many days, saved as it serves them.
// Usage: placewise_cli_bulk_bench [PLACEWISE_CLI]
//        placewise_cli_bulk_bench --save-pages FOLDER  (the 10,000 pages
//        only, kept in FOLDER, to compare outputs of two builds on them)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/process_run.hpp"
#include "bench/support/timing.hpp"
#include "demo/generator.hpp"

namespace {

namespace fs = std::filesystem;
using namespace placewise;

constexpr int kRuns = 7;

// `count` race pages of the days from 1 March 2026 on, written to `folder`.
std::vector<std::string> savePages(const fs::path& folder, std::size_t count) {
  std::vector<std::string> paths;
  for (auto date = std::chrono::sys_days(demo::Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{1}});
       paths.size() < count; date += std::chrono::days(1)) {
    const demo::RaceDay day = demo::generateDay(date);
    for (const demo::Meeting& meeting : day.meetings)
      for (const demo::Race& race : meeting.races) {
        if (paths.size() == count) return paths;
        paths.push_back((folder / ("p" + std::to_string(paths.size()) + ".html")).string());
        std::ofstream(paths.back(), std::ios::binary) << demo::renderRacePage(day, meeting, race);
      }
  }
  return paths;
}

// The floor: every file opened and read whole into one buffer, and closed.
int readFloor(int count, char** paths) {
  static char buffer[1 << 20];
  for (int i = 0; i < count; ++i) {
    const int fd = ::open(paths[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  }
  return 0;
}

bool compare(const std::string& self, const std::string& cli, const std::vector<std::string>& pages) {
  std::vector<std::string> read{self, "--read-floor"}, race{cli, "race"};
  read.insert(read.end(), pages.begin(), pages.end());
  race.insert(race.end(), pages.begin(), pages.end());
  std::vector<double> readMs, raceMs, readCpu, raceCpu;
  long peakKb = 0;
  for (int i = 0; i < kRuns; ++i) {
    const bench::ProcessRun floor = bench::runProcess(read), ours = bench::runProcess(race);
    if (!floor.ok() || !ours.ok()) {
      std::fprintf(stderr, "a run over %zu pages failed\n", pages.size());
      return false;
    }
    readMs.push_back(floor.ms);
    raceMs.push_back(ours.ms);
    readCpu.push_back(floor.processorMs);
    raceCpu.push_back(ours.processorMs);
    peakKb = std::max(peakKb, ours.peakKb);
  }
  const double floor = bench::figures(readMs).median, ours = bench::figures(raceMs).median;
  const double floorCpu = bench::figures(readCpu).median, oursCpu = bench::figures(raceCpu).median;
  std::printf("%6zu pages: race %8.1f ms, open and read %7.1f ms: %.2fx the floor; race peak %6ld kB\n"
              "              processor time: race %8.1f ms, open and read %7.1f ms: %.2fx\n",
              pages.size(), ours, floor, ours / floor, peakKb, oursCpu, floorCpu, oursCpu / floorCpu);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--read-floor") return readFloor(argc - 2, argv + 2);
  if (argc > 2 && std::string(argv[1]) == "--save-pages") {
    fs::create_directories(argv[2]);
    return savePages(argv[2], 10'000).size() == 10'000 ? 0 : 1;
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cli = argc > 1 ? argv[1] : PLACEWISE_CLI;
  const fs::path folder = fs::temp_directory_path() / ("placewise_bulk_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::vector<std::string> pages = savePages(folder, 10'000);
  std::printf("placewise-cli race over saved race pages in one call, output to a pipe "
              "(%u processors, medians of %d runs, sides in turn)\n",
              std::thread::hardware_concurrency(), kRuns);
  const bool ok = compare(self, cli, {pages.begin(), pages.begin() + 1'000}) && compare(self, cli, pages);
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
