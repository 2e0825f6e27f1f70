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

// A share: hits out of chances.
struct Rate {
  int hits = 0, chances = 0;
  double value() const { return chances > 0 ? static_cast<double>(hits) / chances : 0.0; }
};

// Level stakes: one unit win and one unit place on each tip that started,
// in races whose dividends are known; a place bet under win-only terms is
// not struck.
struct Stakes {
  int races = 0;          // races with dividends known
  double turnover = 0.0;  // units staked
  double returned = 0.0;  // units paid back, stakes included
  double profit() const { return returned - turnover; }
  double returnOnTurnover() const { return turnover > 0.0 ? profit() / turnover : 0.0; }
};

// The figures of a set of races with results.
struct RecordFigures {
  int races = 0;                  // races with results
  std::array<Rate, 3> tipPlaced;  // by tip rank; a tip that did not start is no chance
  std::array<Rate, 3> tipWon;     // by tip rank: tipWon[0] is the 1st tip's win strike rate
  Rate anyTipPlaced;              // a race counts when one of its tips placed
  double chance = 0.0;     // places paid / starters, averaged over the races
  double chanceAny = 0.0;  // the chance that one of three runners drawn at random places, averaged
  std::array<Stakes, 3> stakesByTip;
  Stakes stakes;           // all three tips
  // A tip rank's place strike rate over chance; 0 without races.
  double lift(int rank) const { return chance > 0.0 ? tipPlaced[rank].value() / chance : 0.0; }
  double liftAny() const { return chanceAny > 0.0 ? anyTipPlaced.value() / chanceAny : 0.0; }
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
  Stakes stakes;
};

// One point of the cumulative each-way profit, after each race with dividends.
struct ProfitPoint {
  std::string date;
  double profit = 0.0;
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

// The distance band label of a length in metres: "up to 1200 m",
// "1201-1600 m", "1601-2000 m", "over 2000 m"; "unknown" for 0.
std::string distanceBand(int metres);

// The field size label of a number of starters: "under 5", "5-7", "8-11",
// "12-15", "16 or more".
std::string fieldSizeBand(int starters);

// Whether the tip of `rank` (0-based) in `race` started and placed under
// `terms`; nothing when the race has no result or the tip did not start.
std::optional<bool> tipPlaced(const RaceLine& race, int rank, const PlaceTerms& terms);

}  // namespace placewise
