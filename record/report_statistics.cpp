// The binomial probabilities come from Boost.Math, which works them out
// through the incomplete beta function to full precision far into the
// tails. The Poisson-binomial distribution is read back from its
// characteristic function by a discrete Fourier transform (Eigen's FFT), as
// Hong (2013) does, over a window around the mean wide enough to hold all
// but a negligible part of it: its cost follows the spread of the count and
// the number of distinct chances, not the number of races.
#include "record/report_statistics.hpp"

#include <Eigen/Core>
#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <complex>
#include <numbers>
#include <unsupported/Eigen/FFT>
#include <vector>

namespace placewise {
namespace {

constexpr double kZ95 = 1.959963984540054;  // the standard normal's 97.5th percentile
// The window reaches this many standard deviations and counts either side
// of the mean: by Bernstein's inequality, P(X - mean >= t) <= exp(-t^2 /
// 2(var + t/3)), less than 1e-13 of the distribution lies beyond, below the
// transform's rounding.
constexpr double kWindowDeviations = 8.0;
constexpr int kWindowMargin = 30;
constexpr double kRounding = 1e-12;  // the transform's error bound on a tail; smaller tails read 0

// The smallest of 2^k, 3 * 2^k and 5 * 2^k that holds `count`: sizes the
// transform splits into small factors, and never far above the count.
int transformSizeAtLeast(long long count) {
  long long power = 1;
  while (5 * power < count) power *= 2;
  for (const long long size : {power, 3 * power, 4 * power, 5 * power})
    if (size >= count) return static_cast<int>(size);
  return static_cast<int>(8 * power);
}

}  // namespace

Interval wilsonInterval(int hits, int trials) {
  if (trials <= 0) return {};
  const double n = trials, share = std::clamp(hits / n, 0.0, 1.0), z2 = kZ95 * kZ95;
  const double centre = (share + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 / (1 + z2 / n) * std::sqrt(share * (1 - share) / n + z2 / (4 * n * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double binomialUpperTail(int hits, int trials, double chance) {
  if (hits <= 0) return 1.0;
  if (hits > trials || chance <= 0.0) return 0.0;
  if (chance >= 1.0) return 1.0;
  const boost::math::binomial_distribution<double> binomial(trials, chance);
  return boost::math::cdf(boost::math::complement(binomial, hits - 1));
}

// A few dozen chances at most, so a search along them beats a tree.
void ChanceCounts::add(double chance) {
  chance = std::clamp(chance, 0.0, 1.0);
  const auto same = std::find_if(counts_.begin(), counts_.end(), [chance](const auto& c) { return c.first == chance; });
  if (same == counts_.end()) counts_.emplace_back(chance, 1);
  else ++same->second;
  ++trials_;
  sum_ += chance;
}

double ChanceCounts::mean() const { return trials_ > 0 ? sum_ / trials_ : 0.0; }

// P(X = lo + r) = 1/M sum_l phi(w_l) e^(-i w_l (lo + r)), w_l = 2 pi l / M,
// where phi(w) = prod_j (1 - p_j + p_j e^(iw))^(n_j) is the characteristic
// function; the counts outside [lo, lo + M) fold onto the window, and the
// window is wide enough that what folds is negligible.
double ChanceCounts::upperTail(int hits) const {
  if (hits <= 0) return 1.0;
  if (hits > trials_) return 0.0;
  double mean = 0.0, variance = 0.0;
  for (const auto& [chance, trials] : counts_) {
    mean += trials * chance;
    variance += trials * chance * (1.0 - chance);
  }
  const double halfWidth = kWindowDeviations * std::sqrt(variance) + kWindowMargin;
  const int size = transformSizeAtLeast(std::min<long long>(trials_ + 1LL, 2 * static_cast<long long>(halfWidth) + 1));
  const int low = std::clamp(static_cast<int>(std::floor(mean)) - size / 2, 0, std::max(0, trials_ + 1 - size));
  // phi(-w) is the conjugate of phi(w): half the frequencies give the rest.
  // log(1 - p + p e^(iw)): its modulus squared is 1 - 2p(1-p)(1 - cos w).
  std::vector<std::complex<double>> logPhi(static_cast<std::size_t>(size / 2 + 1));
  for (std::size_t l = 0; l < logPhi.size(); ++l) {
    const double w = 2.0 * std::numbers::pi * static_cast<double>(l) / size, cosW = std::cos(w), sinW = std::sin(w);
    for (const auto& [chance, trials] : counts_) {
      const double logModulus = 0.5 * std::log1p(-2.0 * chance * (1.0 - chance) * (1.0 - cosW));
      const double argument = std::atan2(chance * sinW, 1.0 - chance + chance * cosW);
      logPhi[l] += static_cast<double>(trials) * std::complex<double>(logModulus, argument);
    }
  }
  std::vector<std::complex<double>> shifted(static_cast<std::size_t>(size));
  for (int l = 0; l < size; ++l) {
    const std::size_t half = static_cast<std::size_t>(std::min(l, size - l));
    const std::complex<double> log = l == static_cast<int>(half) ? logPhi[half] : std::conj(logPhi[half]);
    const double turn = -2.0 * std::numbers::pi * l / size * low;  // moves the window's start to 0
    shifted[static_cast<std::size_t>(l)] = std::exp(log + std::complex<double>(0.0, turn));
  }
  std::vector<std::complex<double>> probabilities;
  Eigen::FFT<double>().fwd(probabilities, shifted);
  const int from = std::max(0, hits - low);
  double tail = from == 0 ? 1.0 : 0.0;
  if (from > 0)
    for (int r = size - 1; r >= from; --r) tail += probabilities[static_cast<std::size_t>(r)].real() / size;
  return tail < kRounding ? 0.0 : std::min(tail, 1.0);
}

double expectedLongestLosingRun(int trials, double strikeRate) {
  if (trials <= 0 || strikeRate >= 1.0) return 0.0;
  if (strikeRate <= 0.0) return trials;
  return std::min<double>(trials, std::log(trials) / -std::log1p(-strikeRate));
}

}  // namespace placewise
