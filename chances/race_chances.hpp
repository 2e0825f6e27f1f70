// A race's chances from its runners' scores: the win chances by a softmax
// over the runners able to start, the place chances from the win chances by
// Harville's formula with the discount exponents, and the rated prices.
#pragma once

#include <span>
#include <vector>

#include <Eigen/Dense>

namespace placewise {

// exp(s_i) / sum_j exp(s_j), worked from the largest score down so that no
// score can overflow; unchanged when every score moves by the same amount.
// Empty for no scores.
Eigen::VectorXd softmax(const Eigen::VectorXd& scores);

// Runner i's chance of finishing in the first `placesPaid` places (1 to 4),
// from the win chances `win` (summing to 1). Each next place goes to runner
// i with chance w_i^e / sum over the runners not yet placed of w^e. With
// every exponent 1 (the default) this is the exact Plackett-Luce sum, the
// same softmax the win chances come from applied to the runners left;
// exponents below 1 (Benter's 0.81 for second and 0.65 for third, which
// serves fourth too) are the published correction for long shots filling
// the minor places more often. On the stand-in's races judged
// walk-forward, the exact sum was the better calibrated of the two. The
// chances sum to the places paid (every runner 1 when no more run than
// are paid).
struct PlaceExponents {
  double second = 1.0, third = 1.0;
};
std::vector<double> placeChances(std::span<const double> win, int placesPaid, const PlaceExponents& exponents = {});

// 1 / chance: the price at which a bet on that chance would break even;
// 0 for a chance that is not above 0.
double ratedPrice(double chance);

}  // namespace placewise
