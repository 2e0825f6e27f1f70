// The report on a small record worked out by hand, and the backtest.
#include "record/report.hpp"

#include <gtest/gtest.h>

#include "record/record_store.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise {
namespace {

RaceLine line(const char* date, const char* track, int metres, std::vector<int> tips, std::vector<int> scratched,
              std::optional<RaceResult> result) {
  RaceLine race;
  race.date = date;
  race.trackName = track;
  race.metres = metres;
  race.tips = std::move(tips);
  race.scratched = std::move(scratched);
  race.result = std::move(result);
  return race;
}

// Six races, default terms, one unit win and one unit place on each tip:
//
// R1  8 starters (3 places), tips 1 2 3, finish 1 5 2 6, win 3.0, places
//     1.5 2.0 1.8: tip 1 wins and places (3.0 + 1.5), tip 2 third (1.8),
//     tip 3 out. Staked 6, back 6.3. Chance 3/8.
// R2  6 starters (2 places), tips 4 5 6, finish 2 then 4=6 dead-heating
//     for second, win 5.0, places 2.2 1.4 1.6: tips 1 and 3 both place
//     (1.4 + 1.6). Staked 6, back 3.0. Chance 2/6.
// R3  7 starters (2 places), tips 7 8 9, tip 2 (8) scratched late, finish
//     9 3 7, win 4.0, places 1.9 1.3: tip 1 third, out; tip 2 no chance and
//     no stake; tip 3 wins (4.0 + 1.9). Staked 4, back 5.9. Chance 2/7.
// R4  4 starters (win only), tips 1 2 3, finish 2 1 3 4, win 2.5: tip 2
//     wins, the only place; no place bets. Staked 3, back 2.5. Chance 1/4.
// R5  10 starters, tips 1 2 3, finish 4 5 6 7, no dividends. Chance 3/10.
// R6  no result: tipped only.
//
// Place strike rates: 1st tip 2/5 (R1, R2), 2nd 2/4 (R1, R4; R3 no
// chance), 3rd 2/5 (R2, R3); any tip 4/5; 1st tip won 1/5.
// Chance (3/8 + 2/6 + 2/7 + 1/4 + 3/10) / 5 = 0.308810; lift of the 1st
// tip 0.4 / 0.308810 = 1.29530.
// Chance of any of three: 1 - C(s-p,3)/C(s,3) per race: 0.821429, 0.8,
// 0.714286, 0.75, 0.708333; average 0.758810.
// Stakes in R1-R4: turnover 19, back 17.7, profit -1.3, return on
// turnover -0.068421; cumulative profit 0.3, -2.7, -0.8, -1.3. The 1st
// tip alone: turnover 7, back 5.9.
// Rolling place rate: hits over chances 2/3, 4/6, 5/8, 6/11, 6/14.
std::vector<RaceLine> handWorkedRecord() {
  return {
      line("2026-12-01", "A", 1000, {1, 2, 3}, {}, RaceResult{{{1}, {5}, {2}, {6}}, 8, {3.0}, {1.5, 2.0, 1.8}}),
      line("2026-12-02", "A", 1400, {4, 5, 6}, {}, RaceResult{{{2}, {4, 6}}, 6, {5.0}, {2.2, 1.4, 1.6}}),
      line("2026-12-03", "B", 1800, {7, 8, 9}, {8}, RaceResult{{{9}, {3}, {7}}, 7, {4.0}, {1.9, 1.3}}),
      line("2026-12-04", "B", 2400, {1, 2, 3}, {}, RaceResult{{{2}, {1}, {3}, {4}}, 4, {2.5}, {}}),
      line("2026-12-05", "A", 1200, {1, 2, 3}, {}, RaceResult{{{4}, {5}, {6}, {7}}, 10, {}, {}}),
      line("2026-12-06", "A", 1200, {1, 2, 3}, {}, std::nullopt),
  };
}

void expectRate(const Rate& rate, int hits, int chances, const char* what) {
  EXPECT_EQ(rate.hits, hits) << what;
  EXPECT_EQ(rate.chances, chances) << what;
}

TEST(Report, HandWorkedRecord) {
  const RecordReport r = reportOf(handWorkedRecord(), {});
  EXPECT_EQ(r.racesTipped, 6);
  EXPECT_EQ(r.racesWithResults, 5);
  const RecordFigures& f = r.figures;
  expectRate(f.tipPlaced[0], 2, 5, "1st tip placed");
  expectRate(f.tipPlaced[1], 2, 4, "2nd tip placed");
  expectRate(f.tipPlaced[2], 2, 5, "3rd tip placed");
  expectRate(f.anyTipPlaced, 4, 5, "any tip placed");
  expectRate(f.tipWon[0], 1, 5, "1st tip won");
  EXPECT_NEAR(f.chance, 0.308810, 1e-6);
  EXPECT_NEAR(f.lift(0), 1.29530, 1e-5);
  EXPECT_NEAR(f.chanceAny, 0.758810, 1e-6);
  EXPECT_EQ(f.stakes.races, 4);
  EXPECT_NEAR(f.stakes.turnover, 19.0, 1e-9);
  EXPECT_NEAR(f.stakes.profit(), -1.3, 1e-9);
  EXPECT_NEAR(f.stakes.returnOnTurnover(), -0.068421, 1e-6);
  EXPECT_NEAR(f.stakesByTip[0].turnover, 7.0, 1e-9);
  EXPECT_NEAR(f.stakesByTip[0].returned, 5.9, 1e-9);

  const double profits[] = {0.3, -2.7, -0.8, -1.3};
  ASSERT_EQ(r.cumulativeProfit.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(r.cumulativeProfit[k].profit, profits[k], 1e-9) << k;
  const double rates[] = {2.0 / 3, 4.0 / 6, 5.0 / 8, 6.0 / 11, 6.0 / 14};
  ASSERT_EQ(r.rollingPlaceRate.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(r.rollingPlaceRate[k].placeRate, rates[k], 1e-9) << k;
  EXPECT_NEAR(r.rollingPlaceRate.back().chance, f.chance, 1e-9);

  ASSERT_EQ(r.byTrack.size(), 2u);
  EXPECT_EQ(r.byTrack[0].label, "A");
  EXPECT_EQ(r.byTrack[0].figures.races, 3);
  EXPECT_EQ(r.byTrack[1].figures.races, 2);
  ASSERT_EQ(r.byDistance.size(), 4u);
  EXPECT_EQ(r.byDistance[0].label, "up to 1200 m");
  EXPECT_EQ(r.byDistance[0].figures.races, 2);
  ASSERT_EQ(r.byFieldSize.size(), 3u);  // under 5, 5-7, 8-11
  EXPECT_EQ(r.byFieldSize[0].label, "under 5");
  ASSERT_EQ(r.byTipRank.size(), 3u);
  expectRate(r.byTipRank[1].placed, 2, 4, "2nd tip row");
}

// With four places at 16 or more, a tip fourth in a field of 16 places.
TEST(Report, FourPlacesAt16) {
  const std::vector<RaceLine> races = {
      line("2026-12-01", "A", 1000, {4, 2, 3}, {}, RaceResult{{{1}, {5}, {6}, {4}}, 16, {}, {}})};
  ReportOptions four;
  four.terms.fourPlacesAt16 = true;
  EXPECT_EQ(reportOf(races, {}).figures.tipPlaced[0].hits, 0);
  EXPECT_EQ(reportOf(races, four).figures.tipPlaced[0].hits, 1);
  EXPECT_NE(reportOf(races, four).termsText, reportOf(races, {}).termsText);
}

// Runners 1 and 5 dead-heat for the win at 5.50 and 3.90: the tip on 5 is
// paid 3.90, its own, and a dead heat with a winner's dividend unknown
// leaves the race out of the stakes.
TEST(Report, EachDeadHeaterIsPaidItsOwnWinDividend) {
  const RaceResult deadHeat{{{1, 5}, {7}, {2}}, 8, {5.5, 3.9}, {1.9, 1.55, 1.8}};
  RaceResult unknown = deadHeat;
  unknown.winDividends = {5.5};
  const std::vector<RaceLine> paid = {line("2026-10-04", "A", 1000, {5, 3, 4}, {}, deadHeat)};
  const std::vector<RaceLine> unpaid = {line("2026-10-04", "A", 1000, {5, 3, 4}, {}, unknown)};
  const Stakes first = reportOf(paid, {}).figures.stakesByTip[0];
  EXPECT_DOUBLE_EQ(first.returned, 3.9 + 1.55);
  EXPECT_DOUBLE_EQ(first.turnover, 2.0);
  EXPECT_EQ(reportOf(unpaid, {}).figures.stakes.races, 0);
  EXPECT_EQ(reportOf(unpaid, {}).figures.tipWon[0].hits, 1);
}

// A kept result that cannot be read back counts as none and is named; a
// race without three tips is counted as left out.
TEST(Report, SaysWhatItLeftOut) {
  RaceLine damaged = line("2026-10-04", "A", 1000, {1, 2, 3}, {}, std::nullopt);
  damaged.resultUnreadable = true;
  damaged.meetingName = "Sunshine Coast";
  damaged.raceNo = 5;
  const RecordReport r = reportOf({damaged, line("2026-10-04", "A", 1000, {1}, {}, std::nullopt)}, {});
  EXPECT_EQ(r.racesWithoutTips, 1);
  EXPECT_EQ(r.racesWithResults, 0);
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0].raceNo, 5);
  EXPECT_EQ(r.unreadable[0].reason, "its kept result cannot be read back");
}

// Re-rated at the program's own weights, a backtest gives the recorded
// tips' figures; rated on barrier alone, it tips runners 1, 2 and 3.
TEST(Report, BacktestRerates) {
  testing::TemporaryFolder folder("placewise_backtest_test");
  RecordStore store(folder.path() / "record.sqlite");
  for (int r = 1; r <= 3; ++r) {
    const long long id = store.recordRace(testing::shownRace("2026-12-01", r));
    store.addResult(id, {{{1}, {2}, {3}}, 8, {2.0}, {1.2, 1.3, 1.4}});
  }
  const RecordReport recorded = store.report({});
  const RecordReport same = store.backtest({}, {});
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(same.figures.tipPlaced[k].hits, recorded.figures.tipPlaced[k].hits);
  EXPECT_NEAR(same.figures.stakes.profit(), recorded.figures.stakes.profit(), 1e-9);
  const RecordReport barrierOnly = store.backtest({}, {0, 0, 100});
  expectRate(barrierOnly.figures.tipWon[0], 3, 3, "barrier 1 wins");
  for (std::size_t k = 0; k < 3; ++k) expectRate(barrierOnly.figures.tipPlaced[k], 3, 3, "barrier tips place");
}

}  // namespace
}  // namespace placewise
