// A race form page read the way the race view reads it: scanned into a
// fresh race store, listed as runner rows, and rated by the tip engine.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "readers/race_store.hpp"
#include "readers/text.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {

// The page's columns the tips do not use, as the page gives them.
struct RunnerColumns {
  Text api, win, place, stakes;
  bool operator==(const RunnerColumns&) const = default;
};

struct RaceReport {
  std::vector<RunnerRow> runners;
  std::vector<RunnerColumns> columns;  // one per runner row, when the report comes from a page
  std::vector<TipRow> tips;
  RaceBreakdown breakdown;
};

// The runner rows of the runners `store` holds, slots 1 to the last one
// stored, into `runners` (whose storage is kept).
void assignStoredRunnerRows(std::vector<RunnerRow>& runners, const RaceRecordStore& store);

// Scans a race form page on a store of its own (never the program's one),
// so reports can be made on several threads at once; a scan that stops
// part-way leaves what it stored, and that is what is reported.
RaceReport raceReport(Text pageText);

// The same, with the cells of the page's race header table in `header`.
RaceReport raceReport(Text pageText, RaceHeader& header);

// Reads saved race pages one after another, as raceReport does, on one
// store kept between pages (cleared before each), so that a long run of
// saved pages costs no fresh store per page. The page is scanned as bytes:
// only the texts the store keeps are decoded.
class RacePageReader {
 public:
  RacePageReader();
  ~RacePageReader();
  RacePageReader(const RacePageReader&) = delete;
  RacePageReader& operator=(const RacePageReader&) = delete;

  // A page saved as code-page bytes (Windows-1252), as the window saves it;
  // the bytes are normalised in place, so fromAnsi(pageBytes) is then the
  // page text as the scan read it.
  RaceReport read(std::string& pageBytes);
  // The same into `report`, whose storage is kept for the next page.
  void read(std::string& pageBytes, RaceReport& report);
  // The cells of the last page's race header table.
  const RaceHeader& header() const { return store_->raceHeader; }

 private:
  std::unique_ptr<RaceRecordStore> store_;
};

// Why the page gives no tips, in plain words ("not a race form page",
// "fewer than three runners", ...); empty when it gives three.
std::string noTipsReason(const RaceReport& report);

}  // namespace placewise
