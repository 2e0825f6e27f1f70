// The hidden chance model behind the stand-in's results: each starter's
// ability from its form, weight and barrier, plus a luck draw (a Gumbel draw,
// so the winner falls out exactly as the softmax of the abilities), and the
// dividends a pool paying back 85% would declare on those chances.
#include "demo/results.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "demo/rng.hpp"
#include "readers/numeric_value.hpp"

namespace placewise::demo {
namespace {

constexpr int kPositions = 4;
constexpr int kDeadHeatPercent = 3;
constexpr double kLuck = 1.0;   // scale of the luck draw; abilities spread about half that
constexpr double kPayBack = 0.85;

// The latest runs (read from the right) count most; a win is worth 1, a
// ninth 1/9, a 0 (tenth or worse) nothing; a spell (x) is passed over. A
// runner without a run is taken as a little below the middle.
double formAbility(TextView form) {
  double sum = 0, weights = 0, weight = 1;
  for (auto it = form.rbegin(); it != form.rend(); ++it) {
    if (*it < u'0' || *it > u'9') continue;
    const int figure = *it - u'0';
    sum += weight * (figure == 0 ? 0.0 : (10.0 - figure) / 9.0);
    weights += weight;
    weight *= 0.7;
  }
  return weights > 0 ? sum / weights : 0.4;
}

// Stones (under 20) and pounds (over 90) as kilograms.
double kilograms(TextView weight) {
  const double value = numericValue(weight);
  if (value < 20) return value * 6.35;
  if (value > 90) return value * 0.4536;
  return value;
}

// A heavier weight marks a horse the handicapper rates higher; a low
// barrier saves ground.
double ability(const Runner& runner, int fieldSize) {
  const double weight = std::clamp((kilograms(runner.weight) - 56.0) / 6.0, -1.0, 1.0);
  const double barrier = fieldSize > 1 ? 1.0 - (runner.barrier - 1.0) / (fieldSize - 1.0) : 0.5;
  return 1.6 * formAbility(runner.form) + 0.6 * weight + 0.5 * barrier;
}

struct Starter {
  int runnerNo = 0;
  double ability = 0;
  double finish = 0;  // ability plus luck; the highest wins
};

std::vector<Starter> startersOf(const Race& race, Rng& rng) {
  std::vector<Starter> starters;
  const int fieldSize = static_cast<int>(race.runners.size());
  for (int i = 0; i < fieldSize; ++i) {
    if (race.runners[i].runnerNo.find(u' ') != Text::npos) continue;  // scratched
    const double a = ability(race.runners[i], fieldSize);
    starters.push_back({i + 1, a, a - kLuck * std::log(-std::log(rng.unit()))});
  }
  return starters;
}

int roundedCents(double dividend, int step, int least) {
  return std::max(least, static_cast<int>(std::lround(dividend * 100 / step)) * step);
}

// Each-way place fractions of the win odds: a quarter for small and very
// large fields, a fifth between.
double placeFraction(int starters) { return starters >= 8 && starters < 16 ? 0.2 : 0.25; }

}  // namespace

int placesPaid(int starters) {
  if (starters < 5) return 0;
  if (starters < 8) return 2;
  return starters < 16 ? 3 : 4;
}

RaceResult raceResult(Date date, const Meeting& meeting, const Race& race) {
  Rng rng(daySeed(date) ^ (0xC0FFEE0000000000ull + std::stoull(meeting.code) * 100 + race.number));
  std::vector<Starter> starters = startersOf(race, rng);
  double total = 0;
  for (const Starter& s : starters) total += std::exp(s.ability / kLuck);
  std::sort(starters.begin(), starters.end(), [](const Starter& a, const Starter& b) { return a.finish > b.finish; });
  const int count = static_cast<int>(starters.size());
  const int tiedAt = rng.chance(kDeadHeatPercent) ? rng.between(1, kPositions - 1) : 0;
  RaceResult result{count, {}};
  for (int i = 0; i < std::min(count, kPositions); ++i) {
    const int place = i == tiedAt && i > 0 ? result.placings.back().place : i + 1;
    const double win = std::max(1.1, kPayBack * total / std::exp(starters[i].ability / kLuck));
    Placing placing{place, starters[i].runnerNo, 0, 0};
    if (place == 1) placing.winCents = roundedCents(win, 10, 110);
    if (place <= placesPaid(count)) placing.placeCents = roundedCents(1 + (win - 1) * placeFraction(count), 5, 105);
    result.placings.push_back(placing);
  }
  return result;
}

}  // namespace placewise::demo
