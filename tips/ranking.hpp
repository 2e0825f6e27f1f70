// Ranking helpers of the tip engine: the order of the ratings and the
// ordinal suffix that labels each tip.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "readers/text.hpp"

namespace placewise {

// Row positions 1..N by rising value; among equal values the later position
// comes first. Values are expected to be greater than -1. A pass that finds
// no such value keeps the position picked by the pass before; when the very
// first pass finds none there is no position to pick and std::out_of_range
// is thrown.
std::vector<std::int16_t> rankAscending(std::span<const float> values);

// "st", "nd", "rd" or "th"; remainders take the sign of n, so every
// negative number gives "th".
Text ordinalSuffix(std::int16_t n);

}  // namespace placewise
