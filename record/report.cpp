// Each race with a result is worked out once (which tips started, placed
// and won, what they returned, the race's chances) and that outcome is
// added to the whole report, to its groups and to the rolling window. Each
// strike rate is tallied with the chance of every race it counts, so its
// p-value is worked out once the races are in.
#include "record/report.hpp"

#include <algorithm>
#include <deque>
#include <map>

#include "record/report_statistics.hpp"

namespace placewise {
namespace {

constexpr int kTips = 3;
constexpr const char* kDistanceBands[] = {"up to 1200 m", "1201-1600 m", "1601-2000 m", "over 2000 m", "unknown"};
constexpr const char* kFieldSizeBands[] = {"under 5", "5-7", "8-11", "12-15", "16 or more"};
constexpr const char* kTipLabels[] = {"1st tip", "2nd tip", "3rd tip"};

// What one race gave.
struct RaceOutcome {
  std::array<bool, kTips> started{}, placed{}, won{};
  double chance = 0.0, chanceAny = 0.0;  // of one runner placing, of any of three placing
  double winChance = 0.0, winChanceAny = 0.0;  // of one runner winning, of any of three winning
  bool dividendsKnown = false;
  std::array<Stakes, kTips> winStakes, placeStakes;  // only turnover and returns; the race is counted once
};

// A strike rate as it is counted: the sum of the chances of its chances,
// and the misses in a row so far.
struct RateTally {
  double chanceSum = 0.0;
  int misses = 0;
};

// A set of races' figures and the tallies of their strike rates; any tip's
// are tested race by race, so each race's chance is kept for them.
struct FiguresTally {
  RecordFigures figures;
  std::array<RateTally, kTips> placed, won;
  RateTally anyPlaced, anyWon;
  ChanceCounts anyPlacedChances, anyWonChances;
};

bool isScratched(const RaceLine& race, int number) {
  return number <= 0 || std::find(race.scratched.begin(), race.scratched.end(), number) != race.scratched.end();
}

// The chance that one of three runners drawn from `starters` is among the
// `places` placed: one less the chance that all three miss.
double chanceOfAny(int starters, int places) {
  if (starters < 3) return places > 0 ? 1.0 : 0.0;
  const double s = starters, miss = starters - places;
  return 1.0 - (miss * (miss - 1) * (miss - 2)) / (s * (s - 1) * (s - 2));
}

// The place dividend of runner `number`: dividends follow the runners in
// the order the placings list them.
std::optional<double> placeDividend(const RaceResult& result, int number) {
  std::size_t k = 0;
  for (const std::vector<int>& group : result.placings) {
    for (int runner : group) {
      if (runner == number) {
        if (k < result.placeDividends.size()) return result.placeDividends[k];
        return std::nullopt;
      }
      ++k;
    }
  }
  return std::nullopt;
}

// Dividends are known when each winner's win dividend is, and (where places
// are paid) a place dividend for every runner within the places paid.
bool dividendsKnown(const RaceResult& result, int places) {
  if (result.placings.empty() || result.winDividends.size() != result.placings.front().size()) return false;
  if (places <= 1) return true;
  std::size_t paid = 0;
  int ahead = 0;
  for (const std::vector<int>& group : result.placings) {
    if (ahead + 1 <= places) paid += group.size();
    ahead += static_cast<int>(group.size());
  }
  return result.placeDividends.size() >= paid;
}

void stake(RaceOutcome& outcome, const RaceResult& result, int rank, int number, int places) {
  const auto i = static_cast<std::size_t>(rank);
  Stakes& win = outcome.winStakes[i];
  win.turnover += 1.0;
  if (outcome.won[i]) win.returned += winDividendOf(result, number).value_or(0.0);
  if (places <= 1) return;
  Stakes& place = outcome.placeStakes[i];
  place.turnover += 1.0;
  if (outcome.placed[i]) place.returned += placeDividend(result, number).value_or(0.0);
}

RaceOutcome outcomeOf(const RaceLine& race, const PlaceTerms& terms) {
  const RaceResult& result = *race.result;
  const int starters = std::max(result.starters, 1);
  const int places = std::min(placesPaid(result.starters, terms), starters);
  RaceOutcome outcome;
  outcome.chance = static_cast<double>(places) / starters;
  outcome.chanceAny = chanceOfAny(starters, places);
  outcome.winChance = 1.0 / starters;
  outcome.winChanceAny = chanceOfAny(starters, 1);
  outcome.dividendsKnown = dividendsKnown(result, places);
  for (int k = 0; k < kTips; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const int number = race.tips[i];
    outcome.started[i] = !isScratched(race, number);
    if (!outcome.started[i]) continue;
    const int place = finishingPlace(result, number);
    outcome.placed[i] = place >= 1 && place <= places;
    outcome.won[i] = place == 1;
    if (outcome.dividendsKnown) stake(outcome, result, k, number, places);
  }
  return outcome;
}

void count(Rate& rate, RateTally& tally, bool hit, double chance) {
  ++rate.chances;
  rate.hits += hit;
  tally.chanceSum += chance;
  tally.misses = hit ? 0 : tally.misses + 1;
  rate.longestLosingRun = std::max(rate.longestLosingRun, tally.misses);
}

// The race's win bets, place bets and both, for each tip and for the three.
void addStakes(RecordFigures& f, const RaceOutcome& o) {
  Stakes win, place;
  for (std::size_t k = 0; k < kTips; ++k) {
    const Stakes &w = o.winStakes[k], &p = o.placeStakes[k];
    f.winStakesByTip[k].addRace(w.turnover, w.returned);
    f.placeStakesByTip[k].addRace(p.turnover, p.returned);
    f.stakesByTip[k].addRace(w.turnover + p.turnover, w.returned + p.returned);
    win.turnover += w.turnover;
    win.returned += w.returned;
    place.turnover += p.turnover;
    place.returned += p.returned;
  }
  f.winStakes.addRace(win.turnover, win.returned);
  f.placeStakes.addRace(place.turnover, place.returned);
  f.stakes.addRace(win.turnover + place.turnover, win.returned + place.returned);
}

// Adds a race to figures whose chances are still sums (see finish).
void add(FiguresTally& t, const RaceOutcome& o) {
  RecordFigures& f = t.figures;
  ++f.races;
  bool anyPlaced = false, anyWon = false;
  for (std::size_t k = 0; k < kTips; ++k) {
    if (!o.started[k]) continue;
    count(f.tipPlaced[k], t.placed[k], o.placed[k], o.chance);
    count(f.tipWon[k], t.won[k], o.won[k], o.winChance);
    anyPlaced = anyPlaced || o.placed[k];
    anyWon = anyWon || o.won[k];
  }
  count(f.anyTipPlaced, t.anyPlaced, anyPlaced, o.chanceAny);
  count(f.anyTipWon, t.anyWon, anyWon, o.winChanceAny);
  t.anyPlacedChances.add(o.chanceAny);
  t.anyWonChances.add(o.winChanceAny);
  f.chance += o.chance;
  f.chanceAny += o.chanceAny;
  f.winChance += o.winChance;
  if (o.dividendsKnown) addStakes(f, o);
}

// A tip's strike rate against chance by the exact binomial test at its
// average chance: the races' chances differ a little, and the binomial at
// their average never understates the p-value of a count of hits at least
// one above what chance gives (Hoeffding, 1956).
void judgeAtAverage(Rate& rate, const RateTally& tally) {
  rate.chance = rate.chances > 0 ? tally.chanceSum / rate.chances : 0.0;
  rate.pValue = binomialUpperTail(rate.hits, rate.chances, rate.chance);
}

// Any of three tips against chance: the chance of any of three runners
// placing runs from about a half in large fields to certain in small ones,
// too far apart for one average, so each race keeps its own (the exact
// Poisson-binomial tail).
void judgeRaceByRace(Rate& rate, const ChanceCounts& chances) {
  rate.chance = chances.mean();
  rate.pValue = chances.upperTail(rate.hits);
}

// Turns the sums of chances into averages and judges each strike rate.
RecordFigures finish(FiguresTally& t) {
  RecordFigures& f = t.figures;
  for (std::size_t k = 0; k < kTips; ++k) {
    judgeAtAverage(f.tipPlaced[k], t.placed[k]);
    judgeAtAverage(f.tipWon[k], t.won[k]);
  }
  judgeRaceByRace(f.anyTipPlaced, t.anyPlacedChances);
  judgeRaceByRace(f.anyTipWon, t.anyWonChances);
  if (f.races == 0) return f;
  f.chance /= f.races;
  f.chanceAny /= f.races;
  f.winChance /= f.races;
  return f;
}

int distanceBandIndex(int metres) {
  if (metres <= 0) return 4;
  if (metres <= 1200) return 0;
  if (metres <= 1600) return 1;
  if (metres <= 2000) return 2;
  return 3;
}

int fieldSizeBandIndex(int starters) {
  if (starters < 5) return 0;
  if (starters < 8) return 1;
  if (starters < 12) return 2;
  if (starters < 16) return 3;
  return 4;
}

// Groups in a fixed order of labels, the empty ones left out.
template <std::size_t N>
std::vector<ReportGroup> bandGroups(std::array<FiguresTally, N>& tallies, const char* const (&labels)[N]) {
  std::vector<ReportGroup> groups;
  for (std::size_t k = 0; k < N; ++k)
    if (tallies[k].figures.races > 0) groups.push_back({labels[k], finish(tallies[k])});
  return groups;
}

// The last kRollingRaces races' place hits, chances and chance.
class RollingWindow {
 public:
  RatePoint add(const std::string& date, const RaceOutcome& o) {
    Entry e;
    for (std::size_t k = 0; k < kTips; ++k) {
      e.chances += o.started[k];
      e.hits += o.placed[k];
    }
    e.chance = o.chance;
    entries_.push_back(e);
    hits_ += e.hits;
    chances_ += e.chances;
    chanceSum_ += e.chance;
    if (entries_.size() > static_cast<std::size_t>(kRollingRaces)) {
      hits_ -= entries_.front().hits;
      chances_ -= entries_.front().chances;
      chanceSum_ -= entries_.front().chance;
      entries_.pop_front();
    }
    return {date, chances_ > 0 ? static_cast<double>(hits_) / chances_ : 0.0,
            chanceSum_ / static_cast<double>(entries_.size())};
  }

 private:
  struct Entry {
    int hits = 0, chances = 0;
    double chance = 0.0;
  };
  std::deque<Entry> entries_;
  int hits_ = 0, chances_ = 0;
  double chanceSum_ = 0.0;
};

std::vector<TipRankFigures> tipRankRows(const RecordFigures& f) {
  std::vector<TipRankFigures> rows;
  for (int k = 0; k < kTips; ++k) {
    const auto i = static_cast<std::size_t>(k);
    rows.push_back({kTipLabels[i], f.tipPlaced[i], f.tipWon[i], f.lift(k), f.stakesByTip[i], f.winStakesByTip[i],
                    f.placeStakesByTip[i]});
  }
  return rows;
}

}  // namespace

void Stakes::addRace(double raceTurnover, double raceReturned) {
  ++races;
  turnover += raceTurnover;
  returned += raceReturned;
  peakProfit = std::max(peakProfit, profit());
  largestDrawdown = std::max(largestDrawdown, peakProfit - profit());
}

bool RecordFigures::tooFewToJudge() const { return tooFewRacesToJudge(races); }

std::optional<bool> tipPlaced(const RaceLine& race, int rank, const PlaceTerms& terms) {
  if (!race.result || rank < 0 || rank >= static_cast<int>(race.tips.size())) return std::nullopt;
  const int number = race.tips[static_cast<std::size_t>(rank)];
  if (isScratched(race, number)) return std::nullopt;
  const int place = finishingPlace(*race.result, number);
  return place >= 1 && place <= std::min(placesPaid(race.result->starters, terms), race.result->starters);
}

RecordReport reportOf(const std::vector<RaceLine>& races, const ReportOptions& options) {
  RecordReport report;
  report.options = options;
  report.termsText = placeTermsText(options.terms);
  FiguresTally all;
  std::map<std::string, FiguresTally> tracks;
  std::array<FiguresTally, std::size(kDistanceBands)> distances;
  std::array<FiguresTally, std::size(kFieldSizeBands)> fieldSizes;
  RollingWindow rolling;
  for (const RaceLine& race : races) {
    if (race.tips.size() < kTips) {
      ++report.racesWithoutTips;
      continue;
    }
    ++report.racesTipped;
    if (race.resultUnreadable)
      report.unreadable.push_back({race.date, race.meetingName, race.raceNo, "its kept result cannot be read back"});
    if (!race.result) continue;
    ++report.racesWithResults;
    const RaceOutcome outcome = outcomeOf(race, options.terms);
    add(all, outcome);
    add(tracks[race.trackName], outcome);
    add(distances[static_cast<std::size_t>(distanceBandIndex(race.metres))], outcome);
    add(fieldSizes[static_cast<std::size_t>(fieldSizeBandIndex(race.result->starters))], outcome);
    if (outcome.dividendsKnown) {
      const RecordFigures& f = all.figures;
      report.cumulativeProfit.push_back({race.date, f.stakes.profit(), f.winStakes.profit(), f.placeStakes.profit()});
    }
    report.rollingPlaceRate.push_back(rolling.add(race.date, outcome));
  }
  report.figures = finish(all);
  for (auto& [track, tally] : tracks) report.byTrack.push_back({track, finish(tally)});
  report.byDistance = bandGroups(distances, kDistanceBands);
  report.byFieldSize = bandGroups(fieldSizes, kFieldSizeBands);
  report.byTipRank = tipRankRows(report.figures);
  return report;
}

}  // namespace placewise
