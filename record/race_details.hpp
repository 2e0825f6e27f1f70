// What is said of one recorded race beside its runners and their rating
// breakdown: which race it was, the tips as first shown and, when they
// changed, as last shown, and how it finished. All of it from the record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/record_store.hpp"

namespace placewise {

struct RecordedRaceText {
  std::string title;       // "2026-03-14  Rosehill  Race 3  13:05  ROSEHILL  1400m"
  std::string firstTips;   // "1st 3. Horse Three 31%   2nd ..."; "no tips" when there were none
  std::string latestTips;  // the same of the tips as last shown; empty when they did not change
  std::string result;      // "4 7=1 9 of 12 starters; win 3.4; place 1.6 2.1 1.8", or "no result yet"
};

RecordedRaceText recordedRaceText(const RecordedRace& race);

// The tips in one line: each tip's rank, runner and Win figure.
std::string tipsLine(const std::vector<TipRow>& tips);

// The finish, the starters and the dividends known.
std::string resultLine(const std::optional<RaceResult>& result);

}  // namespace placewise
