// Turning results pages into the record's results.
#include "record/results_fetch.hpp"

#include "record/record_guide.hpp"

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

std::string fetchSummaryLine(const FetchSummary& summary) {
  return "fetched " + std::to_string(summary.fetched) + " of " +
         countOf(summary.races, "race without a result; ", "races without results; ") + std::to_string(summary.missing) + " not published, " +
         std::to_string(summary.unreadable) + " unreadable";
}

FetchSummary fetchResults(RecordStore& record, const RecordFilter& filter, const ResultsPageOf& pageOf) {
  FetchSummary summary;
  for (const RaceWithoutResult& race : record.racesWithoutResults(filter)) {
    ++summary.races;
    std::optional<Text> page = pageOf(race);
    if (!page) {
      ++summary.missing;
      continue;
    }
    const std::optional<RaceResult> result = resultFromPage(scanResultPage(*page), race.raceNo);
    if (!result) {
      ++summary.unreadable;
      continue;
    }
    try {
      record.addResult(race.id, *result);
      ++summary.fetched;
    } catch (const RecordError& error) {
      if (error.kind() != RecordError::Kind::Failed) throw;
      ++summary.unreadable;
    }
  }
  return summary;
}

}  // namespace placewise
