// The binomial probabilities come from Boost.Math, which works them out
// through the incomplete beta function to full precision far into the
// tails; the Poisson-binomial tail is the convolution of one binomial per
// group of equal chances, so its cost does not grow with the races.
#include "record/report_statistics.hpp"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <vector>

namespace placewise {
namespace {

constexpr double kZ95 = 1.959963984540054;  // the standard normal's 97.5th percentile
constexpr double kNegligible = 1e-40;       // probabilities smaller are left out of a distribution

// The probabilities of first, first + 1, ... successes.
struct Spread {
  int first = 0;
  std::vector<double> p;
};

// The binomial distribution of `trials` trials of `chance`, from its most
// likely count out to where the probabilities become negligible.
Spread binomialSpread(int trials, double chance) {
  if (chance <= 0.0) return {0, {1.0}};
  if (chance >= 1.0) return {trials, {1.0}};
  const boost::math::binomial_distribution<double> binomial(trials, chance);
  const int mode = std::clamp(static_cast<int>(std::floor((trials + 1) * chance)), 0, trials);
  int low = mode, high = mode;
  while (low > 0 && boost::math::pdf(binomial, low - 1) >= kNegligible) --low;
  while (high < trials && boost::math::pdf(binomial, high + 1) >= kNegligible) ++high;
  Spread spread{low, {}};
  for (int k = low; k <= high; ++k) spread.p.push_back(boost::math::pdf(binomial, k));
  return spread;
}

// The distribution of the sum of two independent counts, its negligible
// ends left out.
Spread convolved(const Spread& a, const Spread& b) {
  std::vector<double> p(a.p.size() + b.p.size() - 1, 0.0);
  for (std::size_t i = 0; i < a.p.size(); ++i)
    for (std::size_t j = 0; j < b.p.size(); ++j) p[i + j] += a.p[i] * b.p[j];
  std::size_t begin = 0, end = p.size();
  while (end - begin > 1 && p[begin] < kNegligible) ++begin;
  while (end - begin > 1 && p[end - 1] < kNegligible) --end;
  return {a.first + b.first + static_cast<int>(begin), std::vector<double>(p.begin() + begin, p.begin() + end)};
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

void ChanceCounts::add(double chance) {
  ++counts_[std::clamp(chance, 0.0, 1.0)];
  ++trials_;
  sum_ += std::clamp(chance, 0.0, 1.0);
}

double ChanceCounts::mean() const { return trials_ > 0 ? sum_ / trials_ : 0.0; }

double ChanceCounts::upperTail(int hits) const {
  if (hits <= 0) return 1.0;
  if (hits > trials_) return 0.0;
  Spread sum{0, {1.0}};
  for (const auto& [chance, trials] : counts_) sum = convolved(sum, binomialSpread(trials, chance));
  const int from = std::max(0, hits - sum.first);
  double tail = 0.0;
  for (int k = static_cast<int>(sum.p.size()) - 1; k >= from; --k) tail += sum.p[static_cast<std::size_t>(k)];
  return std::clamp(tail, 0.0, 1.0);
}

double expectedLongestLosingRun(int trials, double strikeRate) {
  if (trials <= 0 || strikeRate >= 1.0) return 0.0;
  if (strikeRate <= 0.0) return trials;
  return std::min<double>(trials, std::log(trials) / -std::log1p(-strikeRate));
}

}  // namespace placewise
