// Turning a results page into the result of the race it was fetched for.
#include "record/result_page.hpp"

#include "record/record_dates.hpp"

namespace placewise {
namespace {

constexpr int kKeptPlaces = 4;

// The page's meeting is the race's: the same name, or, for a race recorded
// with the first word of its meeting's name only, that word.
bool sameMeetingName(TextView page, TextView recorded) {
  const Text p = lowerCase(trimSpacesView(page)), r = lowerCase(trimSpacesView(recorded));
  return p == r || (!r.empty() && p.starts_with(r + u" "));
}

std::string pageProblem(const RaceResultPage& page, const RaceWithoutResult& race) {
  if (!page.complete) return "the page holds no complete result";
  if (page.raceNo != race.raceNo) return "the page is of race " + std::to_string(page.raceNo);
  if (!trimSpacesView(page.meetingName).empty() && !sameMeetingName(page.meetingName, race.meetingName))
    return "the page is of another meeting";
  const std::optional<std::string> day = dateInWords(page.dateText);
  if (day && *day != race.date) return "the page is of " + *day;
  return {};
}

}  // namespace

PageResult resultFromPage(const RaceResultPage& page, const RaceWithoutResult& race) {
  if (std::string problem = pageProblem(page, race); !problem.empty()) return {std::nullopt, problem};
  RaceResult result;
  result.starters = page.starters;
  bool dividends = true;
  for (std::size_t i = 0; i < page.placings.size() && page.placings[i].place <= kKeptPlaces; ++i) {
    const ResultPlacing& placing = page.placings[i];
    if (i > 0 && placing.place == page.placings[i - 1].place) result.placings.back().push_back(placing.runnerNo);
    else result.placings.push_back({placing.runnerNo});
    if (placing.place == 1 && placing.winDividend) result.winDividends.push_back(*placing.winDividend);
    dividends = dividends && placing.placeDividend.has_value();
    if (dividends) result.placeDividends.push_back(*placing.placeDividend);
  }
  if (result.winDividends.size() != result.placings.front().size()) result.winDividends.clear();
  return {result, {}};
}

}  // namespace placewise
