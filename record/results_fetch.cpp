// Turning results pages into the record's results.
#include "record/results_fetch.hpp"

#include "record/record_guide.hpp"

namespace placewise {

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
    const PageResult fromPage = resultFromPage(scanResultPage(*page), race);
    if (!fromPage.result) {
      ++summary.unreadable;
      continue;
    }
    try {
      record.addResult(race.id, *fromPage.result);
      ++summary.fetched;
    } catch (const RecordError& error) {
      if (error.kind() != RecordError::Kind::Failed) throw;
      ++summary.unreadable;
    }
  }
  return summary;
}

}  // namespace placewise
