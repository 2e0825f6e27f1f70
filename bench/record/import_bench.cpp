// placewise-cli results import of a 64 MiB results file, as a whole process:
// one bad from its first line (one-field rows), refused; and one whose every
// row is a race of the record (its placings padded with spaces), imported.
// Prints the medians of wall time and processor time and the peak memory of
// each, beside the same of the command on a one-row file. The record and the
// files are made by a child process of their own: a process's peak memory
// counts what the process it was started from had at its peak.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/process_run.hpp"
#include "bench/support/timing.hpp"
#include "record/record_store.hpp"

namespace {

namespace fs = std::filesystem;
using namespace placewise;

constexpr int kRuns = 5;
constexpr int kDays = 101, kRacesADay = 99;  // race numbers go to 99
constexpr std::size_t kFileBytes = 64u << 20;

std::string dayOf(int d) {
  char text[16];
  std::snprintf(text, sizeof text, "2026-%02d-%02d", 1 + d / 28, 1 + d % 28);
  return text;
}

// Eight runners; the tips as the engine gives them.
ShownRace race(const std::string& date, int raceNo) {
  ShownRace shown;
  shown.date = date;
  shown.meetingLink = u"m1";
  shown.meetingName = u"Rosehill";
  shown.raceNo = raceNo;
  for (int n = 1; n <= 8; ++n) {
    const Text no = ascii(std::to_string(n));
    shown.report.runners.push_back({no, u"123", u"Horse " + no + u" (" + no + u")", u"J. Rider", u"56", no});
  }
  shown.report.tips = computeTips(shown.report.runners, shown.report.breakdown);
  return shown;
}

void makeRecord(const fs::path& file) {
  RecordStore store(file);
  for (int d = 0; d < kDays; ++d)
    for (int r = 1; r <= kRacesADay; ++r) store.recordRace(race(dayOf(d), r));
}

void writeBadFile(const fs::path& path) {
  std::string lines;
  for (std::size_t k = 0; k < kFileBytes / 2; ++k) lines += "x\n";
  std::ofstream(path, std::ios::binary) << lines;
}

void writeGoodFile(const fs::path& path) {
  const std::size_t rows = static_cast<std::size_t>(kDays) * kRacesADay;
  std::ofstream out(path, std::ios::binary);
  for (int d = 0; d < kDays; ++d) {
    for (int r = 1; r <= kRacesADay; ++r) {
      const std::string start = dayOf(d) + ",m1," + std::to_string(r) + ",\"1 2 3";
      const std::string end = "\",8,2.5,1.2 1.5 1.8\n";
      out << start << std::string(kFileBytes / rows - start.size() - end.size() - 1, ' ') << end;
    }
  }
}

void measure(const char* what, const std::string& cli, const fs::path& csv, int expectedStatus) {
  std::vector<double> ms, cpu;
  long peakKb = 0;
  for (int i = 0; i < kRuns; ++i) {
    const bench::ProcessRun run = bench::runProcess({cli, "results", "import", csv.string()});
    if (run.status != expectedStatus) std::fprintf(stderr, "%s: exit status %d\n", what, run.status);
    ms.push_back(run.ms);
    cpu.push_back(run.processorMs);
    peakKb = std::max(peakKb, run.peakKb);
  }
  std::printf("%-36s %9.1f ms (processor %8.1f ms), peak %7ld kB\n", what, bench::figures(ms).median,
              bench::figures(cpu).median, peakKb);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : PLACEWISE_CLI;
  const fs::path folder = fs::temp_directory_path() / ("placewise_import_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder / "config");
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  const pid_t maker = ::fork();
  if (maker == 0) {
    makeRecord(folder / "data/placewise/record.sqlite");
    writeBadFile(folder / "bad.csv");
    writeGoodFile(folder / "good.csv");
    std::ofstream(folder / "one.csv") << dayOf(0) << ",m1,1,1 2 3,8\n";
    ::_exit(0);
  }
  int status = 0;
  if (maker < 0 || ::waitpid(maker, &status, 0) != maker || status != 0) return 1;
  std::printf("placewise-cli results import, whole processes (%u processors, medians of %d runs)\n",
              std::thread::hardware_concurrency(), kRuns);
  measure("one row", cli, folder / "one.csv", 0);
  measure("64 MiB, bad at line 1: refused", cli, folder / "bad.csv", 1);
  measure("64 MiB, 9,999 rows: imported", cli, folder / "good.csv", 0);
  fs::remove_all(folder);
  return 0;
}
