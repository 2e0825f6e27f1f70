// Results of recorded races from the service's results pages: the pages
// are loaded several at once by the caller's PageLoads, and each page is
// read by the results page scanner and kept as its race's result. The fetch
// counts what came of every race, and stops early, leaving the rest for the
// next fetch, when the service cannot be reached, stops answering, or the
// caller cancels.
#pragma once

#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "readers/page_loads.hpp"
#include "record/record_store.hpp"
#include "record/result_page.hpp"

namespace placewise {

enum class FetchStop {
  None,         // every race was tried
  Cancelled,    // the caller asked the fetch to stop
  Unreachable,  // nothing answered at the service's address
  Stalled,      // as many pages in a row as are loaded at once got no answer
};

struct FetchSummary {
  int races = 0;         // recorded races in the filter without a result
  int fetched = 0;       // results kept
  int notPublished = 0;  // the service has no results page for the race (yet)
  int failed = 0;        // the page could not be loaded; `failures` says why
  int unreadable = 0;    // a page without a complete result for its race, or one the record refused
  int notTried = 0;      // left for the next fetch when the fetch stopped early
  std::map<std::string, int> failures;  // each reason in plain words, with its count
  FetchStop stop = FetchStop::None;
  std::string stopReason;  // why the fetch stopped early, in plain words
};

// What came of one race.
enum class RaceFetchEnd { Fetched, NotPublished, Failed, Unreadable, NotTried };

struct FetchObserver {
  // Called on the fetch's thread: first with none done, then after each race.
  std::function<void(int done, int total)> progress;
  // A race whose page was loaded, or failed, and what came of it; `reason`
  // says why for Failed and Unreadable.
  std::function<void(const RaceWithoutResult& race, RaceFetchEnd end, const std::string& reason)> raceDone;
};

// "fetched 3 of 5 races without results; 1 not published, 1 failed (1 service
// answered 500), 0 unreadable", and, when it stopped early, "; 2 not tried:
// WHY".
std::string fetchSummaryLine(const FetchSummary& summary);

// Whether nothing at all answered: the service was never reached.
bool nothingAnswered(const FetchSummary& summary);

// The address of a race's results page.
using ResultsAddressOf = std::function<std::string(const RaceWithoutResult&)>;

// Loads through `pages` the results page of every recorded race in
// `filter` that has no result, and keeps what each gives, one race a
// transaction, on the calling thread. A stop requested through `stop`
// cancels the loads; nothing is kept after it. A RecordError from reading
// the record, or of a kind other than a refused result, ends the fetch
// once the loads have stopped; what was kept stays.
FetchSummary fetchResults(RecordStore& record, const RecordFilter& filter, PageLoads& pages,
                          const ResultsAddressOf& addressOf, const FetchObserver& observer = {},
                          std::stop_token stop = {});

}  // namespace placewise
