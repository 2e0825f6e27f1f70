// Softmax and place chances. The place sums are worked without walking
// every finishing order: the chance of being third sums over the ordered
// pairs ahead, and a runner's share is the total less the pairs that hold
// it, so three places cost n^2 steps and four n^3.
#include "chances/race_chances.hpp"

#include <algorithm>
#include <cmath>

namespace placewise {
namespace {

// A floor under the win chances, so that every "runners not yet placed" sum
// stays above 0 however small a long shot's chance is.
constexpr double kSmallestChance = 1e-12;

std::vector<double> powers(std::span<const double> p, double exponent) {
  std::vector<double> out(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) out[i] = std::pow(p[i], exponent);
  return out;
}

double sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

// Sums of r over the runners not yet placed. The favourite's share is taken
// out by summing the others, not by subtracting it from the total: with a
// near-certain favourite the rest is tiny, and a subtraction would leave
// only rounding.
class RestSums {
 public:
  explicit RestSums(const std::vector<double>& r) : r_(r) {
    favourite_ = static_cast<std::size_t>(std::max_element(r.begin(), r.end()) - r.begin());
    for (std::size_t i = 0; i < r.size(); ++i) (i == favourite_ ? total_ : others_) += r[i];
    total_ += others_;
  }
  double without(std::size_t j, std::size_t k, std::size_t l) const {
    const bool favouritePlaced = j == favourite_ || k == favourite_ || l == favourite_;
    double rest = favouritePlaced ? others_ : total_;
    for (std::size_t i : {j, k, l})
      if (i != favourite_ && i < r_.size()) rest -= r_[i];
    return rest;
  }
  double without(std::size_t j, std::size_t k) const { return without(j, k, r_.size()); }
  double without(std::size_t j) const { return without(j, r_.size(), r_.size()); }
  // The sum without j, k and the favourite, whichever of them it is.
  double withoutFavourite(std::size_t j, std::size_t k) const {
    return without(j, k, j == favourite_ || k == favourite_ ? r_.size() : favourite_);
  }
  std::size_t favourite() const { return favourite_; }

 private:
  const std::vector<double>& r_;
  std::size_t favourite_ = 0;
  double total_ = 0.0, others_ = 0.0;
};

}  // namespace

Eigen::VectorXd softmax(const Eigen::VectorXd& scores) {
  if (scores.size() == 0) return scores;
  const Eigen::VectorXd e = (scores.array() - scores.maxCoeff()).exp();
  return e / e.sum();
}

std::vector<double> placeChances(std::span<const double> win, int placesPaid, const PlaceExponents& exponents) {
  const std::size_t n = win.size();
  if (static_cast<std::size_t>(std::max(placesPaid, 0)) >= n) return std::vector<double>(n, 1.0);
  std::vector<double> p(win.begin(), win.end());
  for (double& x : p) x = std::isfinite(x) ? std::max(x, kSmallestChance) : kSmallestChance;
  const double total = sum(p);
  for (double& x : p) x /= total;
  std::vector<double> chance = p;
  if (placesPaid < 2) return chance;

  // Second: first j, then i among the rest by q.
  const std::vector<double> q = powers(p, exponents.second);
  const RestSums qRest(q);
  std::vector<double> firstThenSecond(n);  // p_j / (the q of the runners but j)
  for (std::size_t j = 0; j < n; ++j) firstThenSecond[j] = p[j] / qRest.without(j);
  const double a = sum(firstThenSecond);
  for (std::size_t i = 0; i < n; ++i) chance[i] += q[i] * (a - firstThenSecond[i]);
  if (placesPaid < 3) return chance;

  // Third: ordered pairs (j first, k second), then i among the rest by r.
  const std::vector<double> r = powers(p, exponents.third);
  const RestSums rest(r);
  std::vector<double> pairs(n * n, 0.0), holding(n, 0.0);
  double allPairs = 0.0;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n; ++k) {
      if (j == k) continue;
      const double w = firstThenSecond[j] * q[k] / rest.without(j, k);
      pairs[j * n + k] = w;
      allPairs += w;
      holding[j] += w;
      holding[k] += w;
    }
  for (std::size_t i = 0; i < n; ++i) chance[i] += r[i] * (allPairs - holding[i]);
  if (placesPaid < 4) return chance;

  // Fourth: ordered triples ahead, then i among the rest by r again.
  std::vector<double> held(n, 0.0);
  double allTriples = 0.0;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n; ++k) {
      if (j == k) continue;
      const double w = pairs[j * n + k], left = rest.without(j, k), leftButFavourite = rest.withoutFavourite(j, k);
      for (std::size_t l = 0; l < n; ++l) {
        if (l == j || l == k) continue;
        const double v = w * r[l] / (l == rest.favourite() ? leftButFavourite : left - r[l]);
        allTriples += v;
        held[j] += v;
        held[k] += v;
        held[l] += v;
      }
    }
  for (std::size_t i = 0; i < n; ++i) chance[i] += r[i] * (allTriples - held[i]);
  return chance;
}

double ratedPrice(double chance) { return chance > 0.0 && std::isfinite(chance) ? 1.0 / chance : 0.0; }

}  // namespace placewise
