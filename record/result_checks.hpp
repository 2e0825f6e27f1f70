// The one check of a result against its race, whichever way the result
// came in (a results page, a CSV row, the window's dialog): placed runners
// in the race and not scratched, starters that fit, and dividends that a
// tote could pay.
#pragma once

#include <string>
#include <string_view>

#include "record/results.hpp"

namespace placewise {

// A dividend per unit stake gives the stake back at least, and no tote
// pays more than this on a unit.
constexpr double kSmallestDividend = 1.0;
constexpr double kLargestDividend = 10000.0;

// Why `result` cannot be the result of a race with these runner numbers and
// scratchings (texts of numbers apart by spaces); empty when it can:
// - a placed runner not in the race, or scratched;
// - starters fewer than the runners placed, or more than the runners able
//   to start;
// - win dividends other than one for each winner, more place dividends
//   than placed runners, or a dividend outside 1.00 to 10000.
std::string resultProblem(const RaceResult& result, std::string_view runnerNumbers, std::string_view scratched);

}  // namespace placewise
