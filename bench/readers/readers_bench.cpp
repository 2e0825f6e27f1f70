// Scanning speed of the race page and selection page scanners on pages of
// about a megabyte, each beside gumbo's parse of the same bytes; the race
// page also as saved bytes.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "generated_pages.hpp"
#include "readers/race_page_scanner.hpp"
#include "readers/selection_scanner.hpp"

namespace placewise::bench {
namespace {

constexpr std::size_t kPageBytes = 1 << 20;

const std::string& racePage() {
  static const std::string page = generatedRacePage(kPageBytes);
  return page;
}

const std::string& selectionPage() {
  static const std::string page = generatedSelectionPage(kPageBytes);
  return page;
}

// The scan is only worth timing when it reads the whole page as intended.
void checkRacePageScansToItsEnd() {
  RaceRecordStore store;
  Text text = fromAnsi(racePage());
  bool ended = false;
  scanRacePage(text, store, [&ended] { ended = true; });
  if (!ended || store.runnerIndex != 101) throw std::logic_error("generated race page does not scan to its end");
}

void checkSelectionPageScansToItsEnd() {
  MeetingSelection data;
  Text text = fromAnsi(selectionPage());
  scanSelectionPage(text, data);
  if (data.meetingCount != 51 || data.raceCounts[50] != 12)
    throw std::logic_error("generated selection page does not scan to its end");
}

// The text is normalised in place, so each run scans a fresh copy (not timed).
template <typename Scan>
void runScan(benchmark::State& state, const std::string& bytes, Scan scan) {
  const Text original = fromAnsi(bytes);
  Text text;
  for (auto _ : state) {
    state.PauseTiming();
    text = original;
    state.ResumeTiming();
    scan(text);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void runGumbo(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ScanRacePage(benchmark::State& state) {
  RaceRecordStore store;
  runScan(state, racePage(), [&store](Text& text) { scanRacePage(text, store); });
}

// The same page as the saved bytes placewise-cli reads: scanned as bytes,
// only the kept texts decoded; the copy each run starts from is not timed.
void BM_ScanSavedRacePage(benchmark::State& state) {
  RaceRecordStore store;
  std::string bytes;
  for (auto _ : state) {
    state.PauseTiming();
    bytes = racePage();
    state.ResumeTiming();
    scanSavedRacePage(bytes, store);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * racePage().size()));
}

void BM_GumboParseRacePage(benchmark::State& state) { runGumbo(state, racePage()); }

void BM_ScanSelectionPage(benchmark::State& state) {
  MeetingSelection data;
  runScan(state, selectionPage(), [&data](Text& text) { scanSelectionPage(text, data); });
}

void BM_GumboParseSelectionPage(benchmark::State& state) { runGumbo(state, selectionPage()); }

BENCHMARK(BM_ScanRacePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSavedRacePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GumboParseRacePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSelectionPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GumboParseSelectionPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace placewise::bench

int main(int argc, char** argv) {
  using namespace placewise::bench;
  checkRacePageScansToItsEnd();
  checkSelectionPageScansToItsEnd();
  std::printf("race page %zu bytes, selection page %zu bytes\n", racePage().size(), selectionPage().size());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
