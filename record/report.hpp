// The record's report: how often each tip placed against what chance alone
// gives, and what level stakes each way would have returned; broken down by
// track, distance, field size and tip rank, with the series the charts draw
// and the table of races. Worked out from plain race lines, so the same
// code reports the recorded tips and a backtest's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "record/results.hpp"

namespace placewise {

// Which races a report or the table of races covers.
struct RecordFilter {
  std::optional<std::string> from, to;  // YYYY-MM-DD, both ends included
  std::optional<std::string> meeting;   // a meeting's link or name, any letter case
};

struct ReportOptions {
  RecordFilter filter;
  PlaceTerms terms;
  bool latestTips = false;  // the tips as last shown instead of as first shown
};

// One race as the report reads it.
struct RaceLine {
  long long id = 0;
  std::string date;  // YYYY-MM-DD
  std::string meetingLink, meetingName;
  int raceNo = 0;
  std::string trackName;
  int metres = 0;                    // the race's length; 0 when not known
  std::vector<int> tips;             // runner numbers of the 1st, 2nd and 3rd tips (0: not known)
  std::vector<std::string> tipNames;
  std::vector<int> scratched;        // runner numbers scratched when last shown
  std::optional<RaceResult> result;
  bool resultUnreadable = false;     // a result was kept but cannot be read back: it counts as none
};

// A race the report leaves out because what was kept of it cannot be read.
struct UnreadableRace {
  std::string date, meetingName;
  int raceNo = 0;
  std::string reason;  // "its kept result cannot be read back", "its kept runners cannot be read"
};

// A strike rate: hits out of chances, in date order, beside what chance
// alone gives over the same chances.
struct Rate {
  int hits = 0, chances = 0;
  double chance = 0.0;       // the share chance alone gives, averaged over the chances
  double pValue = 1.0;       // how likely chance alone is to give `hits` or more
  int longestLosingRun = 0;  // the most chances in a row without a hit
  double value() const { return chances > 0 ? static_cast<double>(hits) / chances : 0.0; }
  double lift() const { return chance > 0.0 ? value() / chance : 0.0; }
};

// Level stakes: one unit win and one unit place on each tip that started,
// in races whose dividends are known; a place bet under win-only terms is
// not struck.
struct Stakes {
  int races = 0;          // races with dividends known
  double turnover = 0.0;  // units staked
  double returned = 0.0;  // units paid back, stakes included
  double peakProfit = 0.0;       // the highest the cumulative profit stood, from 0 before the first race
  double largestDrawdown = 0.0;  // the largest fall of the cumulative profit from an earlier peak
  double profit() const { return returned - turnover; }
  double returnOnTurnover() const { return turnover > 0.0 ? profit() / turnover : 0.0; }
  // Adds the next race's turnover and returns, and follows the peak and
  // the drawdown of the cumulative profit.
  void addRace(double raceTurnover, double raceReturned);
};

// The figures of a set of races with results. Each strike rate's chance
// is the one that fits it: a tip placing beside one runner placing (places
// paid / starters), any tip placing beside any of three runners drawn at
// random placing, a tip winning beside one runner winning (1 / starters),
// any tip winning beside any of three winning; each averaged over the races
// the rate counts.
struct RecordFigures {
  int races = 0;                  // races with results
  std::array<Rate, 3> tipPlaced;  // by tip rank; a tip that did not start is no chance
  std::array<Rate, 3> tipWon;     // by tip rank: tipWon[0] is the 1st tip's win strike rate
  Rate anyTipPlaced;              // a race counts when one of its tips placed
  Rate anyTipWon;                 // a race counts when one of its tips won
  double chance = 0.0;     // places paid / starters, averaged over the races
  double chanceAny = 0.0;  // the chance that one of three runners drawn at random places, averaged
  double winChance = 0.0;  // 1 / starters, averaged over the races
  std::array<Stakes, 3> stakesByTip;  // each way
  Stakes stakes;                      // each way, all three tips
  std::array<Stakes, 3> winStakesByTip, placeStakesByTip;  // the win bets and the place bets apart
  Stakes winStakes, placeStakes;                           // the same, all three tips
  // A tip rank's place strike rate over its chance; 0 without races.
  double lift(int rank) const { return tipPlaced[static_cast<std::size_t>(rank)].lift(); }
  double liftAny() const { return anyTipPlaced.lift(); }
  bool tooFewToJudge() const;
};

struct ReportGroup {
  std::string label;  // "ROSEHILL", "1201-1600 m", "8-11"
  RecordFigures figures;
};

// The tip-rank breakdown: one row per rank.
struct TipRankFigures {
  std::string label;  // "1st tip", "2nd tip", "3rd tip"
  Rate placed, won;
  double lift = 0.0;  // place strike rate over chance
  Stakes stakes;  // each way
  Stakes winStakes, placeStakes;
};

// One point of the cumulative profit of the three tips, after each race
// with dividends: each way, and its win and place bets apart.
struct ProfitPoint {
  std::string date;
  double profit = 0.0;
  double winProfit = 0.0, placeProfit = 0.0;
};

// The place strike rate of all three tips over the last 50 races with
// results (fewer at the start), and the chance of a single runner over the
// same races, after each race.
struct RatePoint {
  std::string date;
  double placeRate = 0.0;
  double chance = 0.0;
};

constexpr int kRollingRaces = 50;

struct RecordReport {
  ReportOptions options;
  std::string termsText;  // placeTermsText of options.terms
  int racesTipped = 0;    // races in the filter with three tips
  int racesWithResults = 0;
  int racesWithoutTips = 0;               // races in the filter without three tips, left out
  std::vector<UnreadableRace> unreadable;  // races left out because what was kept cannot be read
  RecordFigures figures;
  std::vector<ReportGroup> byTrack, byDistance, byFieldSize;
  std::vector<TipRankFigures> byTipRank;
  std::vector<ProfitPoint> cumulativeProfit;
  std::vector<RatePoint> rollingPlaceRate;
};

// The report over `races` (in date order); races without three tips count
// for nothing, races without results only as tipped.
RecordReport reportOf(const std::vector<RaceLine>& races, const ReportOptions& options);

// Whether the tip of `rank` (0-based) in `race` started and placed under
// `terms`; nothing when the race has no result or the tip did not start.
std::optional<bool> tipPlaced(const RaceLine& race, int rank, const PlaceTerms& terms);

}  // namespace placewise
