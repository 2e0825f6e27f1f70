// Wall-clock timing of one action and the median and 95th percentile of a
// series of timings, shared by the benchmarks that drive the windows.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace placewise::bench {

struct Figures {
  double median = 0, p95 = 0;
};

inline Figures figures(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  const auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  return {at(0.5), at(0.95)};
}

inline double elapsedMs(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace placewise::bench
