// Results pages loaded in batches from the stand-in service and kept by the
// results fetch: what each way the service can fail comes to in the fetch's
// counts, and a stalled service ending the fetch after one round with the
// rest of the races left for the next fetch.
#include <gtest/gtest.h>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "record/results_fetch.hpp"
#include "service/addresses.hpp"
#include "service/page_batch.hpp"
#include "tests/record/record_test_support.hpp"
#include "tips/race_report.hpp"

namespace placewise {
namespace {

using namespace std::chrono;

const demo::Date kRaceDay{2026y / 12 / 12};

demo::FaultSettings resultsFault(demo::Fault fault) {
  demo::FaultSettings settings;
  settings.fault = fault;
  settings.pathContains = "results.pl";
  return settings;
}

// Race `raceNo` of `meeting` as the race view keeps it.
ShownRace shownRace(const demo::RaceDay& day, const demo::Meeting& meeting, int raceNo) {
  const demo::Race& race = meeting.races[static_cast<std::size_t>(raceNo - 1)];
  ShownRace shown;
  shown.date = "2026-12-12";
  shown.meetingLink = ascii("m" + meeting.code);
  shown.meetingName = meeting.name;
  shown.raceNo = raceNo;
  shown.time = race.time;
  shown.trackName = meeting.trackName;
  shown.length = race.length;
  shown.pageText = fromAnsi(demo::renderRacePage(day, meeting, race));
  shown.report = raceReport(shown.pageText);
  return shown;
}

class ResultsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    demo::ServerOptions options;
    options.today = demo::Date{sys_days{kRaceDay} + days{1}};
    server_.start(options);
  }

  std::string resultsPath(int raceNo) const {
    return std::string(kDefaultResultsPath) + meeting().code + std::to_string(raceNo) + ".htm";
  }
  const demo::Meeting& meeting() const { return day_.meetings.front(); }

  // Races 1 to `count` of the day's first meeting, as the race view keeps them.
  std::vector<ShownRace> meetingRaces(int count) const {
    std::vector<ShownRace> races;
    for (int raceNo = 1; raceNo <= count; ++raceNo) races.push_back(shownRace(day_, meeting(), raceNo));
    return races;
  }

  // `races` recorded in a new record, then their results fetched from
  // `baseUrl` within `limits`.
  FetchSummary fetch(const std::vector<ShownRace>& races, const std::string& baseUrl, const TransferLimits& limits) {
    static int records = 0;
    const testing::TemporaryFolder folder("placewise_results_pages_" + std::to_string(++records));
    RecordStore record(folder.path() / "record.sqlite");
    for (const ShownRace& race : races) record.recordRace(race);
    PageBatch pages({limits, 4});
    return fetchResults(record, {}, pages, [&](const RaceWithoutResult& race) {
      return raceResultsAddress(baseUrl, kDefaultResultsPath, race.meetingLink, ascii(std::to_string(race.raceNo)));
    });
  }

  const demo::RaceDay day_ = demo::generateDay(kRaceDay);
  demo::DemoServer server_;
};

TEST_F(ResultsPages, EachFailureIsCountedByItsKind) {
  TransferLimits quick;
  quick.totalTimeoutMs = 300;
  quick.maxBodyBytes = 1u << 20;
  demo::FaultSettings slow = resultsFault(demo::Fault::Delay), large = resultsFault(demo::Fault::Oversized);
  slow.delay = 3s;
  large.oversizedBytes = 2u << 20;
  demo::DemoServer stopped;
  stopped.start();
  const std::string down = stopped.baseUrl();
  stopped.stop();
  struct Case {
    const char* name;
    demo::FaultSettings fault;
    std::vector<std::pair<int, std::string>> pages;  // race and the page served for its results
    std::string baseUrl;
    std::string line;
  } cases[] = {
      {"published", {}, {}, {},
       "fetched 3 of 3 races without results; 0 not published, 0 failed, 0 unreadable"},
      {"server error", resultsFault(demo::Fault::ServerError), {}, {},
       "fetched 0 of 3 races without results; 0 not published, 3 failed (3 service answered 500), 0 unreadable"},
      {"cut short", resultsFault(demo::Fault::CutBody), {}, {},
       "fetched 0 of 3 races without results; 0 not published, 3 failed (3 answer cut short), 0 unreadable"},
      {"oversized", large, {}, {},
       "fetched 0 of 3 races without results; 0 not published, 3 failed (3 page larger than 1 MiB), 0 unreadable"},
      {"timed out", slow, {}, {},
       "fetched 0 of 3 races without results; 0 not published, 3 failed (3 no answer within 300 ms), "
       "0 unreadable"},
      {"service down", {}, {}, down,
       "fetched 0 of 3 races without results; 0 not published, 0 failed, 0 unreadable; 3 not tried: the service "
       "cannot be reached (no connection to the service)"},
      {"unreadable pages", {}, {{1, "<HTML>Results soon</HTML>"}, {2, ""}, {3, "\x1B[2J"}}, {},
       "fetched 0 of 3 races without results; 0 not published, 0 failed, 3 unreadable"},
      {"another race's page", {}, {{1, demo::renderResultPage(day_, meeting(), meeting().races[1])}}, {},
       "fetched 2 of 3 races without results; 0 not published, 0 failed, 1 unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.setFault(c.fault);
    server_.clearPages();
    for (const auto& [raceNo, page] : c.pages) server_.setPage(resultsPath(raceNo), page);
    EXPECT_EQ(fetchSummaryLine(fetch(meetingRaces(3), c.baseUrl.empty() ? server_.baseUrl() : c.baseUrl, quick)),
              c.line);
  }
  // A race day not over yet has no results pages.
  demo::DemoServer sameDay;
  demo::ServerOptions options;
  options.today = kRaceDay;
  sameDay.start(options);
  EXPECT_EQ(fetchSummaryLine(fetch(meetingRaces(3), sameDay.baseUrl(), quick)),
            "fetched 0 of 3 races without results; 3 not published, 0 failed, 0 unreadable");
}

// Every page of the first round is held open past the time limit: the fetch
// ends, the races it did not try left without a result.
TEST_F(ResultsPages, AStalledServiceEndsTheFetchAfterOneRound) {
  demo::FaultSettings held = resultsFault(demo::Fault::HoldOpen);
  held.holdOpen = 60s;
  server_.setFault(held);
  TransferLimits quick;
  quick.totalTimeoutMs = 300;
  std::vector<ShownRace> races;
  for (int raceNo = 1; raceNo <= 20; ++raceNo) races.push_back(testing::shownRace("2026-12-12", raceNo));
  const FetchSummary summary = fetch(races, server_.baseUrl(), quick);
  EXPECT_EQ(summary.stop, FetchStop::Stalled);
  EXPECT_EQ(summary.fetched, 0);
  EXPECT_GE(summary.failed, 4);
  EXPECT_GT(summary.notTried, 0);
  EXPECT_EQ(summary.failed + summary.notTried, 20);
}

}  // namespace
}  // namespace placewise
