// Newton's method for the penalised conditional logit. Per step: the scores
// X b, each race's softmax, then the gradient X'(y - p) and the information
// X' diag(p) X - sum over races of m m' (m = the race's mean feature row
// under p), both over the whole stack at once so that Eigen's vectorised
// products do the work.
#include "chances/softmax_fit.hpp"

#include <cmath>

#include "chances/race_chances.hpp"

namespace placewise {
namespace {

// The spread of each column over the rows; 1 for a column that does not
// vary, whose coefficient the penalty then holds at 0.
Eigen::VectorXd columnSpread(const Eigen::Ref<const Eigen::MatrixXd>& x) {
  Eigen::VectorXd spread = Eigen::VectorXd::Ones(x.cols());
  if (x.rows() < 2) return spread;
  for (Eigen::Index j = 0; j < x.cols(); ++j) {
    const double mean = x.col(j).mean();
    const double sd = std::sqrt((x.col(j).array() - mean).square().sum() / static_cast<double>(x.rows()));
    if (sd > 1e-9) spread(j) = sd;
  }
  return spread;
}

class Objective {
 public:
  Objective(const StackedRaces& data, int races, const Eigen::VectorXd& penalty)
      : data_(data), races_(races), rows_(data.starts[static_cast<std::size_t>(races)]), penalty_(penalty),
        x_(data.x.topRows(rows_)) {}

  // The penalised log-likelihood at b; keeps the chances for the steps below.
  double value(const Eigen::VectorXd& b) {
    p_.noalias() = x_ * b;
    double logLikelihood = 0.0;
    double* p = p_.data();
    const double* won = data_.won.data();
    for (int r = 0; r < races_; ++r) {
      const Eigen::Index first = start(r), last = start(r + 1);
      double top = p[first];
      for (Eigen::Index i = first + 1; i < last; ++i) top = std::max(top, p[i]);
      double sum = 0.0;
      for (Eigen::Index i = first; i < last; ++i) sum += (p[i] = std::exp(p[i] - top));
      const double logSum = std::log(sum);
      for (Eigen::Index i = first; i < last; ++i) {
        if (won[i] > 0.0) logLikelihood += won[i] * (std::log(p[i]) - logSum);
        p[i] /= sum;
      }
    }
    logLikelihood_ = logLikelihood;
    return logLikelihood - 0.5 * (penalty_.array() * b.array().square()).sum();
  }

  double logLikelihood() const { return logLikelihood_; }

  Eigen::VectorXd gradient(const Eigen::VectorXd& b) const {
    return x_.transpose() * (data_.won.head(rows_) - p_) - (penalty_.array() * b.array()).matrix();
  }

  // Minus the penalised log-likelihood's second derivatives.
  Eigen::MatrixXd information() {
    const Eigen::Index k = x_.cols();
    weighted_ = x_.array().colwise() * p_.array().sqrt();
    Eigen::MatrixXd info = Eigen::MatrixXd::Zero(k, k);
    info.selfadjointView<Eigen::Lower>().rankUpdate(weighted_.transpose());
    means_.setZero(races_, k);
    for (Eigen::Index c = 0; c < k; ++c) {
      const double* column = x_.col(c).data();
      const double* p = p_.data();
      for (int r = 0; r < races_; ++r) {
        double mean = 0.0;
        for (Eigen::Index i = start(r); i < start(r + 1); ++i) mean += p[i] * column[i];
        means_(r, c) = mean;
      }
    }
    info.selfadjointView<Eigen::Lower>().rankUpdate(means_.transpose(), -1.0);
    info = info.selfadjointView<Eigen::Lower>();
    info.diagonal() += penalty_;
    return info;
  }

 private:
  Eigen::Index start(int race) const { return data_.starts[static_cast<std::size_t>(race)]; }

  const StackedRaces& data_;
  int races_;
  Eigen::Index rows_;
  Eigen::VectorXd penalty_;
  Eigen::Ref<const Eigen::MatrixXd> x_;
  Eigen::VectorXd p_;
  Eigen::MatrixXd weighted_, means_;
  double logLikelihood_ = 0.0;
};

}  // namespace

SoftmaxFit fitSoftmax(const StackedRaces& data, int races, const FitOptions& options, const Eigen::VectorXd& start) {
  const Eigen::Index k = data.x.cols();
  SoftmaxFit fit;
  fit.coefficients = start.size() == k ? start : Eigen::VectorXd::Zero(k);
  fit.standardErrors = Eigen::VectorXd::Zero(k);
  if (races <= 0) return fit;
  const Eigen::Index rows = data.starts[static_cast<std::size_t>(races)];
  const Eigen::VectorXd spread = columnSpread(data.x.topRows(rows));
  Objective objective(data, races, options.penalty * spread.array().square().matrix());
  double current = objective.value(fit.coefficients);
  Eigen::LDLT<Eigen::MatrixXd> solve;
  for (fit.iterations = 0; fit.iterations < options.maxIterations && !fit.converged; ++fit.iterations) {
    const Eigen::VectorXd gradient = objective.gradient(fit.coefficients);
    solve.compute(objective.information());
    Eigen::VectorXd step = solve.solve(gradient);
    if (!step.allFinite()) break;
    // Halve the step until it does not lower the objective.
    double next = current;
    Eigen::VectorXd tried = fit.coefficients;
    for (int halving = 0; halving < 30; ++halving, step *= 0.5) {
      tried = fit.coefficients + step;
      next = objective.value(tried);
      if (next >= current - 1e-12) break;
    }
    fit.converged = (step.array().abs() * spread.array()).maxCoeff() < options.tolerance;
    fit.coefficients = tried;
    current = next;
  }
  objective.value(fit.coefficients);
  fit.logLikelihood = objective.logLikelihood();
  if (!options.standardErrors) return fit;
  solve.compute(objective.information());
  const Eigen::MatrixXd inverse = solve.solve(Eigen::MatrixXd::Identity(k, k));
  fit.standardErrors = inverse.diagonal().cwiseMax(0.0).cwiseSqrt();
  return fit;
}

}  // namespace placewise
