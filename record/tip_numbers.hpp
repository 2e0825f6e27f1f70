// The runner numbers the record keeps of a race in plain columns: every
// runner's, the scratched runners', and the tips' with their names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record/report.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// The tips' runner numbers ("4 7 1") and names (apart by US); both empty
// when the race has no three tips.
struct TipNumbers {
  std::string numbers, names;
};
TipNumbers tipNumbers(const RaceReport& report);
std::vector<std::string> namesIn(std::string_view names);

// Every runner's number, and the numbers of those scratched, apart by spaces.
std::string runnerNumbersText(const RaceReport& report);
std::string scratchedText(const RaceReport& report);

// The race's tips and scratchings as the tip engine gives them from
// `runners` under `weights`.
void rerate(RaceLine& line, const std::vector<RunnerRow>& runners, const RatingWeights& weights);

}  // namespace placewise
