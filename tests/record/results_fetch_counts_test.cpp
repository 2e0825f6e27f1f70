// The results fetch's counts and its early stops, with pages that end as
// each case says: every kind of end counted apart, a service stalled or out
// of reach stopping the fetch with the rest left untried, and a cancel
// keeping nothing more.
#include <gtest/gtest.h>

#include <stop_token>

#include "record/results_fetch.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise {
namespace {

constexpr const char* kDay = "2026-12-12";

// Race `raceNo` of Rosehill on kDay won by runner 4, 7 second, 1 third.
Text resultPage(int raceNo) {
  return fromAnsi(
      "<HTML><BODY><H3>Rosehill</H3><TABLE BORDER=\"0\"><TR><TD>Rosehill</TD><TD>Saturday 12 December 2026</TD>"
      "<TD>" + std::to_string(raceNo) + "</TD><TD>13:05</TD><TD>Maiden Plate</TD><TD>1400m</TD><TD>Maiden</TD>"
      "<TD>$35,000</TD><TD>Good 3</TD><TD>Rail True</TD><TD>Starters 8</TD></TR></TABLE>\r\n<TABLE BORDER=\"1\">"
      "<TR><TD><B>Pl.</B></TD><TD><B>No.</B></TD><TD><B>Horse Name (Barrier)</B></TD><TD><B>Win</B></TD>"
      "<TD><B>Place</B></TD></TR>\r\n"
      "<TR><TD>1</TD><TD>4</TD><TD>Horse 4 (4)</TD><TD>5.40</TD><TD>1.90</TD></TR>\r\n"
      "<TR><TD>2</TD><TD>7</TD><TD>Horse 7 (7)</TD><TD>&nbsp;</TD><TD>2.10</TD></TR>\r\n"
      "<TR><TD>3</TD><TD>1</TD><TD>Horse 1 (1)</TD><TD>&nbsp;</TD><TD>3.00</TD></TR>\r\n</TABLE></BODY></HTML>");
}

PageLoad loaded(Text text) { return {PageLoadEnd::Loaded, std::move(text), {}}; }
PageLoad ended(PageLoadEnd end, const char* reason) { return {end, {}, reason}; }

const PageLoad kNotFound = ended(PageLoadEnd::NotFound, "service answered 404");
const PageLoad kStatus500 = ended(PageLoadEnd::Refused, "service answered 500");
const PageLoad kCut = ended(PageLoadEnd::NoAnswer, "answer cut short");
const PageLoad kTimedOut = ended(PageLoadEnd::NoAnswer, "no answer within 30 s");
const PageLoad kDown = ended(PageLoadEnd::CannotConnect, "no connection to the service");

// Pages that end one at a time in the order scripted: the first when
// started, each next once the fetch has taken the one before. Once
// cancelled, every page left ends as Cancelled.
class ScriptedPages final : public PageLoads {
 public:
  explicit ScriptedPages(std::vector<PageLoad> script) : script_(std::move(script)) {}

  std::size_t pagesAtOnce() const override { return 4; }
  void start(std::vector<std::string> addresses, Ended ended) override {
    addresses_ = std::move(addresses);
    ended_ = std::move(ended);
    endNext();
  }
  void cancel() override { cancelled_ = true; }
  void wait() override {}

  void endNext() {
    if (next_ >= addresses_.size()) return;
    PageLoad load = cancelled_ ? ended(PageLoadEnd::Cancelled, "cancelled") : script_[next_];
    ended_(next_++, std::move(load));
  }

 private:
  std::vector<PageLoad> script_;
  std::vector<std::string> addresses_;
  Ended ended_;
  std::size_t next_ = 0;
  bool cancelled_ = false;
};

// Fetches into a new record the results of races 1 to N, the pages ending
// as `script` says, with a stop asked for once `stopAfter` races are done.
FetchSummary fetch(const std::vector<PageLoad>& script, int stopAfter = -1) {
  static int records = 0;
  const testing::TemporaryFolder folder("placewise_fetch_counts_" + std::to_string(++records));
  RecordStore record(folder.path() / "record.sqlite");
  for (int raceNo = 1; raceNo <= static_cast<int>(script.size()); ++raceNo)
    record.recordRace(testing::shownRace(kDay, raceNo));
  ScriptedPages pages(script);
  std::stop_source stop;
  FetchObserver observer;
  observer.progress = [&](int done, int) {
    if (done == stopAfter) stop.request_stop();
    if (done > 0) pages.endNext();
  };
  const FetchSummary summary =
      fetchResults(record, {}, pages, [](const RaceWithoutResult& race) { return std::to_string(race.raceNo); },
                   observer, stop.get_token());
  EXPECT_EQ(static_cast<int>(record.racesWithoutResults({}).size()), summary.races - summary.fetched);
  return summary;
}

TEST(ResultsFetchCounts, EachEndIsCountedApartAndAStopLeavesTheRestUntried) {
  const PageLoad good = loaded(resultPage(1));
  const PageLoad unreadable = loaded(u"<HTML><BODY>No results here</BODY></HTML>");
  const PageLoad anotherRace = loaded(resultPage(9));
  struct Case {
    const char* name;
    std::vector<PageLoad> script;
    int stopAfter;
    std::string line;
    FetchStop stop;
  } cases[] = {
      {"every kind of end", {good, kNotFound, kStatus500, kCut, unreadable, anotherRace, kStatus500}, -1,
       "fetched 1 of 7 races without results; 1 not published, 3 failed (1 answer cut short, 2 service answered "
       "500), 2 unreadable",
       FetchStop::None},
      {"no answer four times in a row", {kStatus500, kTimedOut, kCut, kTimedOut, kTimedOut, good, good}, -1,
       "fetched 0 of 7 races without results; 0 not published, 5 failed (1 answer cut short, 3 no answer within "
       "30 s, 1 service answered 500), 0 unreadable; 2 not tried: the service stopped answering (no answer within "
       "30 s for 4 pages in a row)",
       FetchStop::Stalled},
      {"an answer between starts the count again",
       {kTimedOut, kTimedOut, kTimedOut, kNotFound, kTimedOut, kCut, kTimedOut, kTimedOut, good}, -1,
       "fetched 0 of 9 races without results; 1 not published, 7 failed (1 answer cut short, 6 no answer within "
       "30 s), 0 unreadable; 1 not tried: the service stopped answering (no answer within 30 s for 4 pages in a "
       "row)",
       FetchStop::Stalled},
      {"service out of reach", {kDown, kDown, good}, -1,
       "fetched 0 of 3 races without results; 0 not published, 0 failed, 0 unreadable; 3 not tried: the service "
       "cannot be reached (no connection to the service)",
       FetchStop::Unreachable},
      {"cancelled", {kNotFound, good, good, good}, 1,
       "fetched 0 of 4 races without results; 1 not published, 0 failed, 0 unreadable; 3 not tried: cancelled",
       FetchStop::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FetchSummary summary = fetch(c.script, c.stopAfter);
    EXPECT_EQ(fetchSummaryLine(summary), c.line);
    EXPECT_EQ(summary.stop, c.stop);
  }
}

TEST(ResultsFetchCounts, AServiceNeverReachedIsToldApart) {
  EXPECT_TRUE(nothingAnswered(fetch({kDown, kDown})));
  EXPECT_FALSE(nothingAnswered(fetch({kNotFound, kDown})));
}

}  // namespace
}  // namespace placewise
