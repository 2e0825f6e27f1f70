// A race's result as its results page gives it, checked against the race it
// is fetched for.
#pragma once

#include <optional>
#include <string>

#include "readers/result_page_scanner.hpp"
#include "record/record_store.hpp"

namespace placewise {

// A results page's result for a race, or why it gives none.
struct PageResult {
  std::optional<RaceResult> result;
  std::string problem;  // when there is no result: "the page names race 4", ...
};

// The result a results page gives for `race`. Nothing, with the reason,
// when the page holds no complete result or names another race, meeting or
// day than the race's. The first four places of a longer finishing order
// are kept; each winner keeps its own win dividend, and the place
// dividends are kept in finishing order up to the first placing without one.
PageResult resultFromPage(const RaceResultPage& page, const RaceWithoutResult& race);

}  // namespace placewise
