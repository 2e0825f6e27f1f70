// Edges and stakes. A single bet's Kelly share is edge / (price - 1); the
// each-way pair has three outcomes (won, placed only, unplaced), so its
// share is the root of the growth rate's slope, found by bisection.
#include "chances/value.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace placewise {
namespace {

double cappedStake(double kelly) { return std::clamp(kelly * kKellyShare, 0.0, kLargestStake); }

BetValue singleBet(double chance, double price) {
  BetValue value;
  value.edge = chance * price - 1.0;
  if (value.edge > 0.0) value.stake = cappedStake(value.edge / (price - 1.0));
  return value;
}

// Outcomes of one unit win and one unit place, per unit of the two staked:
// (chance, net return).
BetValue eachWayBet(double winChance, double placeChance, double winPrice, double placePrice) {
  const std::array<std::pair<double, double>, 3> outcomes = {{
      {winChance, (winPrice + placePrice) / 2.0 - 1.0},
      {std::max(placeChance - winChance, 0.0), placePrice / 2.0 - 1.0},
      {std::max(1.0 - placeChance, 0.0), -1.0},
  }};
  BetValue value;
  for (const auto& [p, net] : outcomes) value.edge += p * net;
  if (value.edge <= 0.0) return value;
  const auto slope = [&](double f) {
    double s = 0.0;
    for (const auto& [p, net] : outcomes) s += p * net / (1.0 + f * net);
    return s;
  };
  double low = 0.0, high = 1.0 - 1e-9;
  for (int step = 0; step < 100; ++step) {
    const double mid = (low + high) / 2.0;
    (slope(mid) > 0.0 ? low : high) = mid;
  }
  value.stake = cappedStake(low);
  return value;
}

bool isChance(double p) { return std::isfinite(p) && p >= 0.0 && p <= 1.0; }
bool isPrice(double price) { return std::isfinite(price) && price > 1.0 && price < 1e9; }

}  // namespace

std::optional<EachWayValue> betValue(double winChance, double placeChance, double winPrice,
                                     std::optional<double> placePrice, double fraction) {
  if (!isChance(winChance) || !isChance(placeChance) || !isPrice(winPrice)) return std::nullopt;
  EachWayValue value;
  value.placePrice = placePrice ? *placePrice : 1.0 + (winPrice - 1.0) * fraction;
  if (!isPrice(value.placePrice)) return std::nullopt;
  placeChance = std::max(placeChance, winChance);
  value.win = singleBet(winChance, winPrice);
  value.place = singleBet(placeChance, value.placePrice);
  value.eachWay = eachWayBet(winChance, placeChance, winPrice, value.placePrice);
  return value;
}

}  // namespace placewise
