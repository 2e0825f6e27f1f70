// Maximum likelihood for the per-race softmax (the conditional logit): the
// coefficients that make the races' winners likeliest, with a small L2
// penalty, by Newton's method on Eigen's dense Cholesky (LDLT) solve.
#pragma once

#include <span>

#include <Eigen/Dense>

namespace placewise {

// Races stacked race after race: rows starts[r] to starts[r + 1] of `x` are
// race r's runners able to start; won holds each runner's share of the win
// (1 for the winner, 1/k each for k dead-heaters), summing to 1 in a race.
struct StackedRaces {
  Eigen::Ref<const Eigen::MatrixXd> x;
  std::span<const Eigen::Index> starts;
  Eigen::Ref<const Eigen::VectorXd> won;
};

struct FitOptions {
  // The penalty, lambda/2 * sum of (coefficient x the feature's standard
  // deviation)^2: the same pull on every feature whatever its units, and
  // small beside the likelihood of a few hundred races.
  double penalty = 1.0;
  int maxIterations = 50;
  // Done when no coefficient moves by more than this many of its feature's
  // standard deviations in a step.
  double tolerance = 1e-7;
  bool standardErrors = true;  // false: skip them (a walk-forward fit needs none)
};

struct SoftmaxFit {
  Eigen::VectorXd coefficients;    // in the features' own units
  Eigen::VectorXd standardErrors;  // from the inverse of the penalised information
  double logLikelihood = 0.0;      // sum over races of share x log(chance)
  int iterations = 0;
  bool converged = false;
};

// Fits on the first `races` races of `data`, starting from `start` (zeros
// when it is empty or of the wrong size: a refit on a few more races starts
// from the last fit and needs a step or two).
SoftmaxFit fitSoftmax(const StackedRaces& data, int races, const FitOptions& options = {},
                      const Eigen::VectorXd& start = {});

}  // namespace placewise
