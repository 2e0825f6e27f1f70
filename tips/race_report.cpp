// Scan, runner rows and tips of one race page, staying inside the store's
// bounds whatever its counters say.
#include "tips/race_report.hpp"

#include <algorithm>
#include <memory>

#include "readers/race_page_scanner.hpp"

namespace placewise {

RaceReport raceReport(Text pageText) {
  RaceHeader header;
  return raceReport(std::move(pageText), header);
}

RaceReport raceReport(Text pageText, RaceHeader& header) {
  auto store = std::make_unique<RaceRecordStore>();
  try {
    scanRacePage(pageText, *store);
  } catch (const ScanFailure&) {
    // The runners stored before the failure are still listed.
  }
  RaceReport report;
  const int lastRunner = std::min(store->runnerIndex - 1, kLastRunnerSlot);
  for (int r = 1; r <= lastRunner; ++r) report.runners.push_back(runnerRow(store->runners[r]));
  report.tips = computeTips(report.runners, report.breakdown);
  header = store->raceHeader;
  return report;
}

std::string noTipsReason(const RaceReport& report) {
  if (report.runners.empty()) return "not a race form page";
  if (report.runners.size() < 3) return "fewer than three runners";
  switch (report.breakdown.outcome) {
    case TipOutcome::Tipped: return {};
    case TipOutcome::FormTooLong: return "no tips: a runner's form has more than five characters";
    default: return "no tips: the ratings give no Win figure";
  }
}

}  // namespace placewise
