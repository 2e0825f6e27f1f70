// Whole-process time of `placewise-cli race PAGE` on a typical saved race
// page of 14 runners, beside an empty process (/bin/true) started the same
// way; then the same page fetched by address from the stand-in service on
// loopback beside it read from the file, the two taken in turn run after
// run, and their ratio. Spawns each a bounded number of times and prints
// the median and the fastest run (the fastest is what a quiet machine
// gives). Usage: placewise_cli_bench [PLACEWISE_CLI]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/timing.hpp"
#include "demo/server.hpp"

extern char** environ;

namespace {

constexpr int kRuns = 200;

std::string typicalRacePage() {
  std::string page =
      "<html><head><title>Randwick Race 5</title></head><body>\r\n"
      "<table border=\"0\"><tr><td>5</td><td>5</td><td>5</td><td>RANDWICK</td><td>1400m</td><td>14:15</td>"
      "<td>Good 3</td><td>Benchmark 78 Handicap</td><td>$60000</td><td>Rail +3m</td><td>Fine</td></tr></table>\r\n"
      "<hr>\r\n<table border=\"1\"><tr><td>No.</td><td>Form</td><td>Horse Name (Barrier)</td><td>Jockey</td>"
      "<td>Wgt.</td><td>API</td><td>Win</td><td>Pl.</td><td>Stakes</td></tr>\r\n";
  const char* forms[] = {"x3211", "1", "", "21", "0x9", "52x10", "7"};
  for (int r = 1; r <= 14; ++r) {
    page += "<tr><td>" + std::to_string(r) + "</td><td>" + forms[r % 7] + "</td><td><a href=\"h" + std::to_string(r) +
            ".htm\">RUNNER NUMBER " + std::to_string(r) + "</a> (" + std::to_string(15 - r) + ")</td><td>J Rider</td><td>" +
            std::to_string(52 + r % 6) + ".5</td><td>1.5</td><td>$4.60</td><td>$1.80</td><td>$24500</td></tr>\r\n";
  }
  return page + "</table>\r\n<hr>\r\n</body></html>\r\n";
}

bool runOnce(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Side {
  const char* what;
  std::vector<std::string> args;
  std::vector<double> ms;
};

// Runs the sides in turn, one run of each per round; prints each side's
// median and fastest run and returns the medians.
bool measure(std::vector<Side> sides, std::vector<double>& medians) {
  for (int run = 0; run < kRuns; ++run) {
    for (Side& side : sides) {
      bool ok = true;
      side.ms.push_back(placewise::bench::elapsedMs([&] { ok = runOnce(side.args); }));
      if (!ok) {
        std::fprintf(stderr, "%s failed\n", side.what);
        return false;
      }
    }
  }
  medians.clear();
  for (const Side& side : sides) {
    medians.push_back(placewise::bench::figures(side.ms).median);
    std::printf("%-52s median %6.2f ms   fastest %6.2f ms   (%d runs)\n", side.what, medians.back(),
                *std::min_element(side.ms.begin(), side.ms.end()), kRuns);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : PLACEWISE_CLI;
  const std::filesystem::path page = std::filesystem::temp_directory_path() / ("placewise_bench_race_" + std::to_string(getpid()) + ".html");
  std::ofstream(page, std::ios::binary) << typicalRacePage();
  placewise::demo::DemoServer server;
  server.start();
  server.setPage("/race.html", typicalRacePage());
  std::printf("placewise-cli as a whole process (%u processors)\n", std::thread::hardware_concurrency());
  std::vector<double> medians;
  bool ok = measure({{"empty process (/bin/true)", {"/bin/true"}, {}},
                     {"placewise-cli race (14 runners, whole process)", {cli, "race", page.string()}, {}}},
                    medians);
  ok = ok && measure({{"placewise-cli race URL (the page on loopback)", {cli, "race", server.baseUrl() + "/race.html"}, {}},
                      {"placewise-cli race FILE (the same page saved)", {cli, "race", page.string()}, {}}},
                     medians);
  if (ok) std::printf("by address: %.2fx the same page from a file (target: at most 2x)\n", medians[0] / medians[1]);
  std::filesystem::remove(page);
  return ok ? 0 : 1;
}
