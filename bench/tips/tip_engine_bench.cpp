// Time of one tip computation over a 24-runner field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tips/tip_engine.hpp"

namespace placewise {
namespace {

// Twenty-four rows that cycle through the twelve form strings by r % 12, so each form appears
// twice; rows 11 and 22 carry " scr" after their number, and weights run from 50.5 to 58.5 by r %
// 9.
std::vector<RunnerRow> twentyFourRunners() {
  const char* forms[] = {"x3211", "1", "", "21", "0x9", "52x10", "7", "3344", "0", "x", "1x2", "98765"};
  std::vector<RunnerRow> rows;
  for (int r = 1; r <= 24; ++r) {
    RunnerRow row;
    row.rowText = ascii(std::to_string(r) + (r % 11 == 0 ? " scr" : ""));
    row.form = ascii(forms[r % 12]);
    row.horseName = ascii("RUNNER NUMBER " + std::to_string(r));
    row.jockey = u"J Rider";
    row.weight = ascii(std::to_string(50 + r % 9) + ".5");
    row.barrier = ascii(std::to_string(r));
    rows.push_back(row);
  }
  return rows;
}

void BM_ComputeTips24Runners(benchmark::State& state) {
  const std::vector<RunnerRow> rows = twentyFourRunners();
  // The rows are built once, outside the loop, so only computeTips is timed; DoNotOptimize keeps
  // its result from being thrown away.
  for (auto _ : state) benchmark::DoNotOptimize(computeTips(rows));
}
BENCHMARK(BM_ComputeTips24Runners);

}  // namespace
}  // namespace placewise

BENCHMARK_MAIN();
