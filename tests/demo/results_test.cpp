// The stand-in's made-up results: their pages read back through the results
// scanner as drawn, exist only for past days, and follow a chance model in
// which the program's own tips place more often than chance, but not always.
#include "demo/results.hpp"

#include <gtest/gtest.h>

#include "demo/server.hpp"
#include "demo_test_support.hpp"
#include "readers/numeric_value.hpp"
#include "readers/result_page_scanner.hpp"
#include "service/addresses.hpp"
#include "tips/tip_engine.hpp"

namespace placewise::demo {
namespace {

using namespace std::chrono;

// This date is treated as today, so results exist only for dates before it.
constexpr Date kToday{2026y / 12 / 12};

// The page gives dividends in dollars and the draw in cents, and a missing dividend counts as 0.
// For example, 3.40 × 100 matches 340.
void expectResult(const RaceResultPage& page, const Meeting& meeting, const Race& race, const RaceResult& drawn) {
  EXPECT_TRUE(page.complete);
  EXPECT_EQ(page.meetingName, meeting.name);
  EXPECT_EQ(page.raceNo, race.number);
  EXPECT_EQ(page.starters, drawn.starters);
  ASSERT_EQ(page.placings.size(), drawn.placings.size());
  for (std::size_t i = 0; i < drawn.placings.size(); ++i) {
    const Placing& p = drawn.placings[i];
    EXPECT_EQ(page.placings[i].place, p.place);
    EXPECT_EQ(page.placings[i].runnerNo, p.runnerNo);
    EXPECT_NEAR(page.placings[i].winDividend.value_or(0) * 100, p.winCents, 1e-9) << i;
    EXPECT_NEAR(page.placings[i].placeDividend.value_or(0) * 100, p.placeCents, 1e-9) << i;
  }
}

// Every race of yesterday is checked in the Served layout. Each of the other layouts checks only
// the first meeting.
TEST(Results, EveryRaceOfAPastDayReadsBackAsDrawnInEveryLayout) {
  const Date yesterday{sys_days{kToday} - days{1}};
  const RaceDay day = generateDay(yesterday);
  for (PageLayout layout : allLayouts()) {
    SCOPED_TRACE(layoutName(layout));
    DemoServer server;
    ServerOptions options;
    options.today = kToday;
    options.layout = layout;
    server.start(options);
    for (const Meeting& meeting : day.meetings) {
      for (const Race& race : meeting.races) {
        SCOPED_TRACE(meeting.code + " race " + std::to_string(race.number));
        Text page = fromAnsi(testing::fetch(raceResultsAddress(
            server.baseUrl(), kDefaultResultsPath, ascii("m" + meeting.code), ascii(std::to_string(race.number)))));
        expectResult(scanResultPage(page), meeting, race, raceResult(yesterday, meeting, race));
      }
      if (layout != PageLayout::Served) break;  // one meeting a layout
    }
  }
}

// Dates from yesterday back to 400 days ago answer 200, while today and later answer 404. A
// results address with a query, an unknown code, or no page name also gives 404.
TEST(Results, OnlyPastDaysHaveResultsPages) {
  DemoServer server;
  ServerOptions options;
  options.today = kToday;
  server.start(options);
  // Each target is race 1 of the date's first meeting.
  auto target = [](Date date) {
    return "/cgi-bin/qmr/results.pl/" + generateDay(date).meetings.front().code + "1.htm";
  };
  struct Case {
    std::string target;
    int status;
  } cases[] = {
      {target(Date{sys_days{kToday} - days{1}}), 200},
      {target(Date{sys_days{kToday} - days{400}}), 200},
      {target(kToday), 404},
      {target(Date{sys_days{kToday} + days{1}}), 404},
      {target(Date{sys_days{kToday} - days{1}}) + "?qmr3", 404},
      {"/cgi-bin/qmr/results.pl/9999991.htm", 404},
      {"/cgi-bin/qmr/results.pl/", 404},
  };
  for (const Case& c : cases) {
    std::string reply =
        testing::rawExchange(server.port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.target;
  }
}

// Over four weeks: the program's first tip places well above what chance
// gives, yet misses often; dead heats turn up; every placing is a starter.
TEST(Results, TipsHaveAnEdgeThatLuckKeepsFarFromCertain) {
  // The days checked are the 28 before today, and today itself is left out.
  int races = 0, firstTipPlaced = 0, deadHeats = 0;
  double chance = 0;
  for (int n = 1; n <= 28; ++n) {
    const Date date{sys_days{kToday} - days{n}};
    const RaceDay day = generateDay(date);
    for (const Meeting& meeting : day.meetings) {
      for (const Race& race : meeting.races) {
        const RaceResult result = raceResult(date, meeting, race);
        std::vector<RunnerRow> rows;
        for (std::size_t i = 0; i < race.runners.size(); ++i) {
          // The runner rows are rebuilt from the fields the scanner would read, so the tips come
          // out as the program computes them.
          const std::array<Text, 9> fields = scannedRunnerFields(race.runners[i]);
          rows.push_back(runnerRow(RunnerRecord{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                                fields[6], fields[7], fields[8]}));
        }
        const std::vector<TipRow> tips = computeTips(rows);
        if (tips.empty()) continue;
        const int firstTip = static_cast<int>(numericValue(tips[0].horseName));  // " 3.  Name": row 3
        // The paid places are counted as at least 1. chance adds up the share of starters that
        // place, so 8 starters with 3 places add 0.375.
        const int places = std::max(1, placesPaid(result.starters));
        ++races;
        chance += static_cast<double>(places) / result.starters;
        for (const Placing& p : result.placings) {
          // runnerNo is a 1-based index into the runners, and no placing may be a scratched
          // runner.
          EXPECT_FALSE(race.runners[p.runnerNo - 1].runnerNo.ends_with(u" scr"));
          // The first tip counts as placed when its row number holds a paid place.
          if (p.place <= places && p.runnerNo == firstTip) ++firstTipPlaced;
        }
        // Equal places on consecutive placings mark a dead heat.
        for (std::size_t i = 1; i < result.placings.size(); ++i)
          deadHeats += result.placings[i].place == result.placings[i - 1].place;
      }
    }
  }
  // More than 500 races are required, so the rates below rest on a large sample.
  ASSERT_GT(races, 500);
  const double strikeRate = static_cast<double>(firstTipPlaced) / races;
  chance /= races;
  // The strike rate must beat the average chance by at least 20% yet stay under 75%.
  EXPECT_GT(strikeRate, chance * 1.2) << "strike rate " << strikeRate << ", chance " << chance;
  EXPECT_LT(strikeRate, 0.75) << "strike rate " << strikeRate << ", chance " << chance;
  EXPECT_GT(deadHeats, 0);
}

}  // namespace
}  // namespace placewise::demo
