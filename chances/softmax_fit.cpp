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
      : data_(data), races_(races), rows_(data.starts[static_cast<std::size_t>(races)]), penalty_(penalty) {}

  // The penalised log-likelihood at b; keeps the chances for the steps below.
  double value(const Eigen::VectorXd& b) {
    const auto x = data_.x.topRows(rows_);
    p_ = x * b;
    double logLikelihood = 0.0;
    for (int r = 0; r < races_; ++r) {
      const Eigen::Index first = start(r), n = start(r + 1) - first;
      p_.segment(first, n) = softmax(p_.segment(first, n));
      for (Eigen::Index i = first; i < first + n; ++i)
        if (data_.won(i) > 0.0) logLikelihood += data_.won(i) * std::log(std::max(p_(i), 1e-300));
    }
    logLikelihood_ = logLikelihood;
    return logLikelihood - 0.5 * (penalty_.array() * b.array().square()).sum();
  }

  double logLikelihood() const { return logLikelihood_; }

  Eigen::VectorXd gradient(const Eigen::VectorXd& b) const {
    const auto x = data_.x.topRows(rows_);
    return x.transpose() * (data_.won.head(rows_) - p_) - (penalty_.array() * b.array()).matrix();
  }

  // Minus the penalised log-likelihood's second derivatives.
  Eigen::MatrixXd information() const {
    const auto x = data_.x.topRows(rows_);
    const Eigen::MatrixXd weighted = x.array().colwise() * p_.array().sqrt();
    Eigen::MatrixXd info = Eigen::MatrixXd::Zero(x.cols(), x.cols());
    info.selfadjointView<Eigen::Lower>().rankUpdate(weighted.transpose());
    Eigen::MatrixXd means(races_, x.cols());
    for (int r = 0; r < races_; ++r) {
      const Eigen::Index first = start(r), n = start(r + 1) - first;
      means.row(r) = p_.segment(first, n).transpose() * x.middleRows(first, n);
    }
    info.selfadjointView<Eigen::Lower>().rankUpdate(means.transpose(), -1.0);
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
  Eigen::VectorXd p_;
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
    fit.converged = (step.array().abs() * spread.array()).maxCoeff() < 1e-7 || std::abs(next - current) < 1e-10;
    fit.coefficients = tried;
    current = next;
  }
  objective.value(fit.coefficients);
  fit.logLikelihood = objective.logLikelihood();
  solve.compute(objective.information());
  const Eigen::MatrixXd inverse = solve.solve(Eigen::MatrixXd::Identity(k, k));
  fit.standardErrors = inverse.diagonal().cwiseMax(0.0).cwiseSqrt();
  return fit;
}

}  // namespace placewise
