// Results fetch figures, printed and not asserted: `placewise-cli results
// fetch` run as a whole process over a record of 300 races without results,
// against the stand-in service run as a process of its own, healthy and
// with every results page held open (closed after 10 s, and held past the
// 30 s time limit). Each run starts from the same record file and prints
// its wall time, exit status and summary line.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/generator.hpp"
#include "record/record_store.hpp"
#include "tests/support/cli_process.hpp"
#include "tips/race_report.hpp"

using namespace placewise;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

constexpr int kRaces = 300;
const demo::Date kToday{2026y / 12 / 12};

std::string isoDay(demo::Date date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// kRaces races of the days before kToday, as the race view keeps them.
void recordRaces(const fs::path& file) {
  RecordStore record(file);
  int kept = 0;
  for (int back = 1; kept < kRaces; ++back) {
    const demo::Date date{sys_days{kToday} - days{back}};
    const demo::RaceDay day = demo::generateDay(date);
    for (const demo::Meeting& meeting : day.meetings)
      for (const demo::Race& race : meeting.races) {
        if (kept == kRaces) return;
        ShownRace shown;
        shown.date = isoDay(date);
        shown.meetingLink = ascii("m" + meeting.code);
        shown.meetingName = meeting.name;
        shown.raceNo = race.number;
        shown.trackName = meeting.trackName;
        shown.pageText = fromAnsi(demo::renderRacePage(day, meeting, race));
        shown.report = raceReport(shown.pageText);
        record.recordRace(shown);
        ++kept;
      }
  }
}

// The stand-in service as a process of its own, on a free port.
class ServiceProcess {
 public:
  ServiceProcess(const fs::path& scratch, const std::vector<std::string>& faultArgs) {
    const fs::path out = scratch / "service.out";
    std::vector<std::string> args = {PLACEWISE_DEMO_SERVICE, "--port", "0", "--today", isoDay(kToday)};
    args.insert(args.end(), faultArgs.begin(), faultArgs.end());
    std::vector<char*> argv = testing::pointersTo(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int tries = 0; tries < 200 && baseUrl_.empty(); ++tries) {
      std::this_thread::sleep_for(25ms);
      const std::string text = testing::fileText(out);
      if (text.find('\n') != std::string::npos) baseUrl_ = text.substr(0, text.find('\n'));
    }
  }
  ~ServiceProcess() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& baseUrl() const { return baseUrl_; }

 private:
  pid_t pid_ = 0;
  std::string baseUrl_;
};

void fetchRun(const char* name, const fs::path& scratch, const fs::path& kept, const std::vector<std::string>& fault) {
  const fs::path data = scratch / "data";
  fs::remove_all(data);
  fs::create_directories(data / "placewise");
  fs::copy_file(kept, data / "placewise/record.sqlite");
  const ServiceProcess service(scratch, fault);
  const auto began = steady_clock::now();
  const testing::CliOutcome outcome =
      testing::runProgram(PLACEWISE_CLI, {"--service", service.baseUrl(), "results", "fetch"}, scratch,
                          {"XDG_DATA_HOME=" + data.string(), "XDG_CONFIG_HOME=" + (scratch / "config").string()});
  const double seconds = duration<double>(steady_clock::now() - began).count();
  std::printf("%s: %.1f s, exit status %d\n    %s", name, seconds, outcome.status, outcome.out.c_str());
}

}  // namespace

int main() {
  const fs::path scratch = fs::temp_directory_path() / ("placewise_results_fetch_bench_" + std::to_string(::getpid()));
  fs::create_directories(scratch / "config");
  const fs::path kept = scratch / "record.sqlite";
  recordRaces(kept);
  std::printf("%d recorded races without results; placewise-cli results fetch, whole process, wall time\n", kRaces);
  fetchRun("healthy service", scratch, kept, {});
  fetchRun("every results page held open, closed after 10 s", scratch, kept,
           {"--fault", "hold-open", "--fault-path", "results.pl"});
  fetchRun("every results page held open past the 30 s limit", scratch, kept,
           {"--fault", "hold-open", "--fault-hold-ms", "120000", "--fault-path", "results.pl"});
  fs::remove_all(scratch);
  return 0;
}
