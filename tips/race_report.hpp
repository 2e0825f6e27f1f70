// A race form page read the way the race view reads it: scanned into a
// fresh race store, listed as runner rows, and rated by the tip engine.
#pragma once

#include <vector>

#include "readers/text.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {

struct RaceReport {
  std::vector<RunnerRow> runners;
  std::vector<TipRow> tips;
  RaceBreakdown breakdown;
};

// Scans a race form page on a store of its own (never the program's one),
// so reports can be made on several threads at once; a scan that stops
// part-way leaves what it stored, and that is what is reported.
RaceReport raceReport(Text pageText);

// The same, with the cells of the page's race header table in `header`.
RaceReport raceReport(Text pageText, RaceHeader& header);

// Why the page gives no tips, in plain words ("not a race form page",
// "fewer than three runners", ...); empty when it gives three.
std::string noTipsReason(const RaceReport& report);

}  // namespace placewise
