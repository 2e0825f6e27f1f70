// A race's result as its results page gives it, checked against the race it
// is fetched for.
#pragma once

#include <optional>

#include "readers/result_page_scanner.hpp"
#include "record/results.hpp"

namespace placewise {

// The result a results page gives for race `raceNo`: nothing when the page
// holds no complete result or names another race. The place dividends are
// kept in finishing order up to the first placing without one.
std::optional<RaceResult> resultFromPage(const RaceResultPage& page, int raceNo);

}  // namespace placewise
