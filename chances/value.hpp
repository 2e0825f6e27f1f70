// The value of a bet at a bookmaker's price against the model's chance: the
// edge (what a unit staked returns on average, less the unit) and a stake
// as a share of the bank by a quarter of the Kelly criterion.
#pragma once

#include <optional>

namespace placewise {

// A quarter of Kelly's stake, at most 5 % of the bank: the chances are
// estimates, and a full Kelly stake on an overstated chance loses fast.
constexpr double kKellyShare = 0.25;
constexpr double kLargestStake = 0.05;

struct BetValue {
  double edge = 0.0;   // chance x price - 1, per unit staked
  double stake = 0.0;  // share of the bank; 0 when the edge is not above 0
};

struct EachWayValue {
  BetValue win, place, eachWay;  // each way: one unit win and one unit place
  double placePrice = 0.0;       // the place price used
};

// Prices are decimal (the stake included: 3.50 returns 3.50 for 1). The
// place price, when not given, is 1 + (win price - 1) x `fraction` (1/4 or
// 1/5 of the odds). Nothing for a chance outside 0..1 or a price not above 1.
std::optional<EachWayValue> betValue(double winChance, double placeChance, double winPrice,
                                     std::optional<double> placePrice, double fraction);

}  // namespace placewise
