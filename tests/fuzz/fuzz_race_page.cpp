// Fuzz target: any text scanned as a race form page ends normally or with a
// ScanFailure, and leaves the runner slot counter at 0 or above.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "readers/race_page_scanner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace placewise;
  static RaceRecordStore store;
  Text page = fuzz::pageText(data, size);
  const std::size_t length = page.size();
  try {
    scanRacePage(page, store, [] {});
  } catch (const ScanFailure&) {
  }
  if (store.runnerIndex < 0 || page.size() > length) std::abort();
  return 0;
}
