// Fuzz target: any text scanned as a results page ends normally with
// placings that keep the page's own rules: at most kMostResultPlacings, the
// first the winner, each place the one before (a dead heat) or its position,
// each runner once, and a complete result only with starters and a placing.
#include <cstdlib>
#include <set>

#include "fuzz_input.hpp"
#include "readers/result_page_scanner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace placewise;
  Text page = fuzz::pageText(data, size);
  const std::size_t length = page.size();
  const RaceResultPage result = scanResultPage(page);
  if (page.size() > length || result.placings.size() > kMostResultPlacings) std::abort();
  if (result.complete && (result.starters <= 0 || result.placings.empty())) std::abort();
  std::set<int> runners;
  for (std::size_t i = 0; i < result.placings.size(); ++i) {
    const ResultPlacing& p = result.placings[i];
    const bool deadHeat = i > 0 && p.place == result.placings[i - 1].place;
    if ((p.place != static_cast<int>(i + 1) && !deadHeat) || !runners.insert(p.runnerNo).second) std::abort();
  }
  return 0;
}
