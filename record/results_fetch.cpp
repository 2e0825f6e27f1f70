// The pages' ends come from the loads' threads through a queue to the
// fetch's thread, which alone touches the record, one race at a time.
#include "record/results_fetch.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "record/chance_record.hpp"
#include "record/record_guide.hpp"

namespace placewise {
namespace {

// The loads' ends, handed from their threads to the fetch's.
class EndedPages {
 public:
  void push(std::size_t index, PageLoad load) {
    {
      std::lock_guard lock(mutex_);
      ended_.emplace_back(index, std::move(load));
    }
    wake_.notify_one();
  }

  std::pair<std::size_t, PageLoad> pop() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !ended_.empty(); });
    std::pair<std::size_t, PageLoad> next = std::move(ended_.front());
    ended_.pop_front();
    return next;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::size_t, PageLoad>> ended_;
};

// However the fetch ends, the loads stop and are waited for before the
// queue they hand their ends to goes.
struct LoadsStopped {
  PageLoads& pages;
  ~LoadsStopped() {
    pages.cancel();
    pages.wait();
  }
};

// What came of each race, counted as the pages end.
class Tally {
 public:
  Tally(RecordStore& record, PageLoads& pages, const FetchObserver& observer, const std::stop_token& stop)
      : record_(record), pages_(pages), observer_(observer), stop_(stop) {}

  void take(const RaceWithoutResult& race, PageLoad load);
  FetchSummary summary;

 private:
  void keep(const RaceWithoutResult& race, Text page);
  void ended(const RaceWithoutResult& race, RaceFetchEnd end, const std::string& reason = {});
  void failed(const RaceWithoutResult& race, const std::string& reason);
  void stopLoads(FetchStop why, std::string reason);

  RecordStore& record_;
  PageLoads& pages_;
  const FetchObserver& observer_;
  const std::stop_token& stop_;
  std::size_t noAnswersInARow_ = 0;
};

// The service is taken as stalled once as many pages in a row as are
// loaded at once ended without an answer, none answered between. Each
// transfer runs within the transfer's time limit and the loads start a page
// only when their last one ended, so every connection the fetch had open
// has then waited out its limit or broken off with nothing: one more round
// could only wait as long again. Against a service stalled from the start
// the fetch thus ends after one time limit, and one stalled part-way after
// at most two. An answer of any kind, a 404 or an error status included,
// starts the count again: a service that answers is never taken as
// stalled. The races not tried keep no result and are fetched next time.
void Tally::take(const RaceWithoutResult& race, PageLoad load) {
  if (stop_.stop_requested() || load.end == PageLoadEnd::Cancelled) {
    ++summary.notTried;
    return;
  }
  noAnswersInARow_ = load.end == PageLoadEnd::NoAnswer ? noAnswersInARow_ + 1 : 0;
  switch (load.end) {
    case PageLoadEnd::Loaded:
      keep(race, std::move(load.text));
      return;
    case PageLoadEnd::NotFound:
      ++summary.notPublished;
      ended(race, RaceFetchEnd::NotPublished);
      return;
    case PageLoadEnd::CannotConnect:
      ++summary.notTried;
      stopLoads(FetchStop::Unreachable, "the service cannot be reached (" + load.reason + ")");
      return;
    case PageLoadEnd::NoAnswer:
      failed(race, load.reason);
      if (noAnswersInARow_ >= pages_.pagesAtOnce())
        stopLoads(FetchStop::Stalled, "the service stopped answering (" + load.reason + " for " +
                                          std::to_string(noAnswersInARow_) + " pages in a row)");
      return;
    default:
      failed(race, load.reason);
  }
}

void Tally::keep(const RaceWithoutResult& race, Text page) {
  const PageResult fromPage = resultFromPage(scanResultPage(page), race);
  if (!fromPage.result) {
    ++summary.unreadable;
    ended(race, RaceFetchEnd::Unreadable, fromPage.problem);
    return;
  }
  try {
    record_.addResult(race.id, *fromPage.result);
    ++summary.fetched;
    ended(race, RaceFetchEnd::Fetched);
  } catch (const RecordError& error) {
    if (error.kind() != RecordError::Kind::Failed) throw;
    ++summary.unreadable;
    ended(race, RaceFetchEnd::Unreadable, error.what());
  }
}

void Tally::failed(const RaceWithoutResult& race, const std::string& reason) {
  ++summary.failed;
  ++summary.failures[reason];
  ended(race, RaceFetchEnd::Failed, reason);
}

void Tally::ended(const RaceWithoutResult& race, RaceFetchEnd end, const std::string& reason) {
  if (observer_.raceDone) observer_.raceDone(race, end, reason);
}

void Tally::stopLoads(FetchStop why, std::string reason) {
  if (summary.stop != FetchStop::None) return;
  summary.stop = why;
  summary.stopReason = std::move(reason);
  pages_.cancel();
}

}  // namespace

std::string fetchSummaryLine(const FetchSummary& summary) {
  std::string line = "fetched " + std::to_string(summary.fetched) + " of " +
                     countOf(summary.races, "race without a result; ", "races without results; ") +
                     std::to_string(summary.notPublished) + " not published, " + std::to_string(summary.failed) +
                     " failed";
  std::string reasons;
  for (const auto& [reason, count] : summary.failures)
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
  if (!reasons.empty()) line += " (" + reasons + ")";
  line += ", " + std::to_string(summary.unreadable) + " unreadable";
  if (summary.notTried > 0) line += "; " + std::to_string(summary.notTried) + " not tried: " + summary.stopReason;
  return line;
}

bool nothingAnswered(const FetchSummary& summary) {
  return summary.stop == FetchStop::Unreachable &&
         summary.fetched + summary.notPublished + summary.failed + summary.unreadable == 0;
}

FetchSummary fetchResults(RecordStore& record, const RecordFilter& filter, PageLoads& pages,
                          const ResultsAddressOf& addressOf, const FetchObserver& observer, std::stop_token stop) {
  const std::vector<RaceWithoutResult> races = record.racesWithoutResults(filter);
  const int total = static_cast<int>(races.size());
  Tally tally(record, pages, observer, stop);
  tally.summary.races = total;
  if (observer.progress) observer.progress(0, total);
  if (races.empty()) return tally.summary;

  std::vector<std::string> addresses;
  for (const RaceWithoutResult& race : races) addresses.push_back(addressOf(race));
  EndedPages endedPages;
  pages.start(std::move(addresses), [&endedPages](std::size_t index, PageLoad load) {
    endedPages.push(index, std::move(load));
  });
  {
    const LoadsStopped stopped{pages};
    const std::stop_callback cancelLoads(stop, [&pages] { pages.cancel(); });
    for (int done = 1; done <= total; ++done) {
      auto [index, load] = endedPages.pop();
      tally.take(races[index], std::move(load));
      if (observer.progress) observer.progress(done, total);
    }
  }
  if (stop.stop_requested() && tally.summary.stop == FetchStop::None && tally.summary.notTried > 0) {
    tally.summary.stop = FetchStop::Cancelled;
    tally.summary.stopReason = "cancelled";
  }
  if (tally.summary.fetched > 0) refitIfDue(record);
  return tally.summary;
}

}  // namespace placewise
