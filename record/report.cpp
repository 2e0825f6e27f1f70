// Each race with a result is worked out once (which tips started, placed
// and won, what they returned, the race's chance) and that outcome is added
// to the whole report, to its groups and to the rolling window.
#include "record/report.hpp"

#include <algorithm>
#include <deque>
#include <map>

namespace placewise {
namespace {

constexpr int kTips = 3;
constexpr const char* kDistanceBands[] = {"up to 1200 m", "1201-1600 m", "1601-2000 m", "over 2000 m", "unknown"};
constexpr const char* kFieldSizeBands[] = {"under 5", "5-7", "8-11", "12-15", "16 or more"};
constexpr const char* kTipLabels[] = {"1st tip", "2nd tip", "3rd tip"};

// What one race gave.
struct RaceOutcome {
  std::array<bool, kTips> started{}, placed{}, won{};
  double chance = 0.0, chanceAny = 0.0;
  bool dividendsKnown = false;
  std::array<Stakes, kTips> stakes;  // each with races 0; the race is counted once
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
  Stakes& s = outcome.stakes[static_cast<std::size_t>(rank)];
  s.turnover += 1.0;
  if (outcome.won[static_cast<std::size_t>(rank)]) s.returned += winDividendOf(result, number).value_or(0.0);
  if (places <= 1) return;
  s.turnover += 1.0;
  if (outcome.placed[static_cast<std::size_t>(rank)]) s.returned += placeDividend(result, number).value_or(0.0);
}

RaceOutcome outcomeOf(const RaceLine& race, const PlaceTerms& terms) {
  const RaceResult& result = *race.result;
  const int starters = std::max(result.starters, 1);
  const int places = std::min(placesPaid(result.starters, terms), starters);
  RaceOutcome outcome;
  outcome.chance = static_cast<double>(places) / starters;
  outcome.chanceAny = chanceOfAny(starters, places);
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

void addStakes(Stakes& to, const Stakes& from) {
  to.turnover += from.turnover;
  to.returned += from.returned;
}

// Adds a race to figures whose chances are still sums (see finish).
void add(RecordFigures& f, const RaceOutcome& o) {
  ++f.races;
  bool any = false;
  for (std::size_t k = 0; k < kTips; ++k) {
    if (!o.started[k]) continue;
    ++f.tipPlaced[k].chances;
    ++f.tipWon[k].chances;
    f.tipPlaced[k].hits += o.placed[k];
    f.tipWon[k].hits += o.won[k];
    any = any || o.placed[k];
  }
  ++f.anyTipPlaced.chances;
  f.anyTipPlaced.hits += any;
  f.chance += o.chance;
  f.chanceAny += o.chanceAny;
  if (!o.dividendsKnown) return;
  ++f.stakes.races;
  for (std::size_t k = 0; k < kTips; ++k) {
    ++f.stakesByTip[k].races;
    addStakes(f.stakesByTip[k], o.stakes[k]);
    addStakes(f.stakes, o.stakes[k]);
  }
}

// Turns the sums of chances into averages.
void finish(RecordFigures& f) {
  if (f.races == 0) return;
  f.chance /= f.races;
  f.chanceAny /= f.races;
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
std::vector<ReportGroup> bandGroups(const std::array<RecordFigures, N>& figures, const char* const (&labels)[N]) {
  std::vector<ReportGroup> groups;
  for (std::size_t k = 0; k < N; ++k) {
    if (figures[k].races == 0) continue;
    groups.push_back({labels[k], figures[k]});
    finish(groups.back().figures);
  }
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
    rows.push_back({kTipLabels[i], f.tipPlaced[i], f.tipWon[i], f.lift(k), f.stakesByTip[i]});
  }
  return rows;
}

}  // namespace

std::string distanceBand(int metres) { return kDistanceBands[distanceBandIndex(metres)]; }

std::string fieldSizeBand(int starters) { return kFieldSizeBands[fieldSizeBandIndex(starters)]; }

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
  std::map<std::string, RecordFigures> tracks;
  std::array<RecordFigures, std::size(kDistanceBands)> distances;
  std::array<RecordFigures, std::size(kFieldSizeBands)> fieldSizes;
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
    add(report.figures, outcome);
    add(tracks[race.trackName], outcome);
    add(distances[static_cast<std::size_t>(distanceBandIndex(race.metres))], outcome);
    add(fieldSizes[static_cast<std::size_t>(fieldSizeBandIndex(race.result->starters))], outcome);
    if (outcome.dividendsKnown) report.cumulativeProfit.push_back({race.date, report.figures.stakes.profit()});
    report.rollingPlaceRate.push_back(rolling.add(race.date, outcome));
  }
  finish(report.figures);
  for (auto& [track, figures] : tracks) {
    finish(figures);
    report.byTrack.push_back({track, figures});
  }
  report.byDistance = bandGroups(distances, kDistanceBands);
  report.byFieldSize = bandGroups(fieldSizes, kFieldSizeBands);
  report.byTipRank = tipRankRows(report.figures);
  return report;
}

}  // namespace placewise
