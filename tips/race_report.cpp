// Scan, runner rows and tips of one race page, staying inside the store's
// bounds whatever its counters say.
#include "tips/race_report.hpp"

#include <algorithm>
#include <memory>

#include "readers/race_page_scanner.hpp"

namespace placewise {

namespace {

// A scan that fails part-way still lists the runners stored before it.
// The report's rows are assigned in place, so a report kept from the page
// before lends them its storage.
template <typename Page, typename Scan>
void reportInto(RaceReport& report, Page& page, RaceRecordStore& store, Scan scan) {
  try {
    scan(page, store);
  } catch (const ScanFailure&) {
  }
  assignStoredRunnerRows(report.runners, store);
  report.columns.resize(report.runners.size());
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    const RunnerRecord& record = store.runners[i + 1];
    RunnerColumns& columns = report.columns[i];
    columns.api.assign(record.api);
    columns.win.assign(record.win);
    columns.place.assign(record.place);
    columns.stakes.assign(record.stakes);
  }
  report.tips = computeTips(report.runners, report.breakdown);
}

// Back to a fresh store's state, keeping the texts' storage. A scan writes
// runner slots 0 to runnerIndex only, so the slots after those are still
// empty.
void clearStore(RaceRecordStore& store) {
  RaceHeader& h = store.raceHeader;
  for (Text* cell : {&h.cell1, &h.cell2, &h.cell4, &h.cell5, &h.cell6, &h.cell7, &h.cell8, &h.cell9, &h.cell10,
                     &h.cell11})
    cell->clear();
  h.cell3 = 0;
  const int lastWritten = std::clamp(store.runnerIndex, 0, kLastRunnerSlot);
  for (int r = 0; r <= lastWritten; ++r) {
    RunnerRecord& x = store.runners[r];
    for (Text* cell : {&x.runnerNo, &x.form, &x.horseNameBarrier, &x.jockey, &x.weight, &x.api, &x.win, &x.place,
                       &x.stakes})
      cell->clear();
  }
  store.runnerIndex = 0;
  store.linkText.clear();
}

}  // namespace

void assignStoredRunnerRows(std::vector<RunnerRow>& runners, const RaceRecordStore& store) {
  const int lastRunner = std::min(store.runnerIndex - 1, kLastRunnerSlot);
  runners.resize(static_cast<std::size_t>(std::max(lastRunner, 0)));
  for (int r = 1; r <= lastRunner; ++r) assignRunnerRow(runners[static_cast<std::size_t>(r - 1)], store.runners[r]);
}

RaceReport raceReport(Text pageText) {
  RaceHeader header;
  return raceReport(std::move(pageText), header);
}

RaceReport raceReport(Text pageText, RaceHeader& header) {
  auto store = std::make_unique<RaceRecordStore>();
  RaceReport report;
  reportInto(report, pageText, *store, [](Text& page, RaceRecordStore& s) { scanRacePage(page, s); });
  header = store->raceHeader;
  return report;
}

RacePageReader::RacePageReader() : store_(std::make_unique<RaceRecordStore>()) {}
RacePageReader::~RacePageReader() = default;

RaceReport RacePageReader::read(std::string& pageBytes) {
  RaceReport report;
  read(pageBytes, report);
  return report;
}

void RacePageReader::read(std::string& pageBytes, RaceReport& report) {
  clearStore(*store_);
  reportInto(report, pageBytes, *store_, [](std::string& page, RaceRecordStore& s) { scanSavedRacePage(page, s); });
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
