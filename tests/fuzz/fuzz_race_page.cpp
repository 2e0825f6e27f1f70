// Fuzz target: any text scanned as a race form page ends normally or with a
// ScanFailure, and leaves the runner slot counter at 0 or above. Code-page
// input is also scanned as saved bytes, which must leave the same store,
// page and outcome as the scan of its decoded text.
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "readers/race_page_scanner.hpp"

namespace {

using namespace placewise;

struct Outcome {
  bool endedAtSecondRule = false;
  bool failed = false;
};

template <typename Page, typename Scan>
Outcome scanned(Page& page, RaceRecordStore& store, Scan scan) {
  Outcome outcome;
  try {
    scan(page, store, [&outcome] { outcome.endedAtSecondRule = true; });
  } catch (const ScanFailure&) {
    outcome.failed = true;
  }
  return outcome;
}

bool sameTexts(const RaceRecordStore& a, const RaceRecordStore& b) {
  const RaceHeader &x = a.raceHeader, &y = b.raceHeader;
  if (x.cell1 != y.cell1 || x.cell2 != y.cell2 || x.cell3 != y.cell3 || x.cell4 != y.cell4 || x.cell5 != y.cell5 ||
      x.cell6 != y.cell6 || x.cell7 != y.cell7 || x.cell8 != y.cell8 || x.cell9 != y.cell9 ||
      x.cell10 != y.cell10 || x.cell11 != y.cell11 || a.runnerIndex != b.runnerIndex || a.linkText != b.linkText)
    return false;
  for (std::size_t r = 0; r < a.runners.size(); ++r) {
    const RunnerRecord &p = a.runners[r], &q = b.runners[r];
    if (p.runnerNo != q.runnerNo || p.form != q.form || p.horseNameBarrier != q.horseNameBarrier ||
        p.jockey != q.jockey || p.weight != q.weight || p.api != q.api || p.win != q.win || p.place != q.place ||
        p.stakes != q.stakes)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RaceRecordStore store, savedStore;
  Text page = fuzz::pageText(data, size);
  const std::size_t length = page.size();
  const bool asBytes = !(size >= 2 && data[0] == 0xFF && data[1] == 0xFE);
  const Outcome text =
      scanned(page, store, [](Text& p, RaceRecordStore& s, auto done) { scanRacePage(p, s, done); });
  if (store.runnerIndex < 0 || page.size() > length) std::abort();
  if (!asBytes) {
    savedStore = store;  // both stores go into the next input alike
    return 0;
  }
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome saved =
      scanned(bytes, savedStore, [](std::string& p, RaceRecordStore& s, auto done) { scanSavedRacePage(p, s, done); });
  if (saved.endedAtSecondRule != text.endedAtSecondRule || saved.failed != text.failed ||
      fromAnsi(bytes) != page || !sameTexts(store, savedStore))
    std::abort();
  return 0;
}
