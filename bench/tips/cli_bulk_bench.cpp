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
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/timing.hpp"
#include "demo/generator.hpp"

extern char** environ;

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

struct Run {
  double ms = 0;
  double processorMs = 0;  // user and system time: what a busy machine's waits leave out
  long peakKb = 0;
  bool ok = false;
};

double milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One whole process with its standard output drained from a pipe.
Run runOnce(std::vector<std::string> args) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Run run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  static char drain[1 << 16];
  while (::read(pipe[0], drain, sizeof drain) > 0) {
  }
  ::close(pipe[0]);
  int status = 0;
  rusage usage{};
  run.ok = spawned && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.processorMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  return run;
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
    const Run floor = runOnce(read), ours = runOnce(race);
    if (!floor.ok || !ours.ok) {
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
