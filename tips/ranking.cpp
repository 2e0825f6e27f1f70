// rankAscending picks the largest remaining value N times and fills the
// order from the back; ordinalSuffix works on truncated remainders.
#include "tips/ranking.hpp"

#include <stdexcept>

namespace placewise {

std::vector<std::int16_t> rankAscending(std::span<const float> values) {
  const std::size_t n = values.size();
  if (n > INT16_MAX) throw std::out_of_range("too many values to rank");
  std::vector<float> copy(values.begin(), values.end());
  std::vector<std::int16_t> order(n);
  std::size_t picked = 0;  // 1-based; 0 until a value has been picked
  for (std::size_t k = 0; k < n; ++k) {
    float best = -1.0f;
    for (std::size_t i = 1; i <= n; ++i) {
      if (copy[i - 1] > best) {
        best = copy[i - 1];
        picked = i;
      }
    }
    if (picked == 0) throw std::out_of_range("no value above -1 to rank");
    copy[picked - 1] = -2.0f;
    order[n - 1 - k] = static_cast<std::int16_t>(picked);
  }
  return order;
}

Text ordinalSuffix(std::int16_t n) {
  const int lastTwo = n % 100;  // C++ remainders already take the sign of n
  if (lastTwo >= 11 && lastTwo <= 19) return u"th";
  switch (n % 10) {
    case 1: return u"st";
    case 2: return u"nd";
    case 3: return u"rd";
    default: return u"th";
  }
}

}  // namespace placewise
