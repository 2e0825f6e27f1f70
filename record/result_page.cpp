// Turning a results page into the result of the race it was fetched for.
#include "record/result_page.hpp"

namespace placewise {

std::optional<RaceResult> resultFromPage(const RaceResultPage& page, int raceNo) {
  if (!page.complete || page.raceNo != raceNo) return std::nullopt;
  RaceResult result;
  result.starters = page.starters;
  bool dividends = true;
  for (std::size_t i = 0; i < page.placings.size(); ++i) {
    const ResultPlacing& placing = page.placings[i];
    if (i > 0 && placing.place == page.placings[i - 1].place) result.placings.back().push_back(placing.runnerNo);
    else result.placings.push_back({placing.runnerNo});
    dividends = dividends && placing.placeDividend.has_value();
    if (dividends) result.placeDividends.push_back(*placing.placeDividend);
  }
  result.winDividend = page.placings.front().winDividend;
  return result;
}

}  // namespace placewise
