// Results of recorded races from the service's results pages: each page is
// read by the results page scanner and kept as the race's result.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "record/result_page.hpp"
#include "record/record_store.hpp"

namespace placewise {

struct FetchSummary {
  int races = 0;       // recorded races in the filter without a result
  int fetched = 0;     // results kept
  int missing = 0;     // no page: none published, not found, or the transfer failed
  int unreadable = 0;  // a page without a complete result, or one the record refused
};

// "fetched 3 of 5 races without results; 2 not published, 0 unreadable"
std::string fetchSummaryLine(const FetchSummary& summary);

// The text of a race's results page; nothing when there is none.
using ResultsPageOf = std::function<std::optional<Text>(const RaceWithoutResult&)>;

// Gets the results page of every recorded race in `filter` that has no
// result, and keeps what it gives, one race a transaction. A RecordError
// from reading the record, or of a kind other than a refused result, ends
// the fetch; what was kept stays.
FetchSummary fetchResults(RecordStore& record, const RecordFilter& filter, const ResultsPageOf& pageOf);

}  // namespace placewise
