// Fitting a model's columns and turning a race's feature rows into chances.
#include "chances/chance_model.hpp"

#include <algorithm>

#include "chances/race_chances.hpp"

namespace placewise {

// A negative count is shown as 0.
std::string chancesNeedText(int racesWithResults) {
  return "Chances need " + std::to_string(kMinimumRaces) + " races with results (now " +
         std::to_string(std::max(racesWithResults, 0)) + ")";
}

std::vector<int> fullModelFeatures() { return {column::WeightTerm, column::BarrierFigure, column::RecentPlacings}; }

std::vector<int> candidateFeatures() {
  using namespace column;
  return {FormFigure, WeightTerm, BarrierFigure, NoForm, RecentPlacings, RunsShown,
          FirstUp,    Api,        CareerWins,    CareerPlaces, Stakes};
}

std::vector<int> designRatingFeatures() { return {column::DesignRating}; }

// races is clamped to [0, data.races()]. Because the data is in date order, the fit uses the
// earliest races, and throughDate is the date of the last race used. It stays empty when races is
// 0.
ChanceModel fitModel(const ChanceData& data, const std::vector<int>& features, int races, const FitOptions& options) {
  ChanceModel model;
  model.features = features;
  races = std::clamp(races, 0, data.races());
  const Eigen::MatrixXd x = columns(data, features);
  const SoftmaxFit fit = fitSoftmax(stacked(data, x), races, options);
  model.coefficients = fit.coefficients;
  model.standardErrors = fit.standardErrors;
  model.races = races;
  if (races > 0) model.throughDate = data.dates[static_cast<std::size_t>(races - 1)];
  return model;
}

// Each score is the sum of coefficient times column over the model's own columns. The softmax of
// the scores gives the win chances, and the place chances come from those, each clamped to [0, 1].
// The result is empty when the model is not fitted: no races, or a coefficient count that does not
// match its features.
std::vector<RunnerChance> raceChances(const ChanceModel& model, const RaceFeatures& features, int placesPaid) {
  std::vector<RunnerChance> out;
  if (!model.fitted() || features.numbers.empty()) return out;
  Eigen::VectorXd scores = Eigen::VectorXd::Zero(features.x.rows());
  for (std::size_t c = 0; c < model.features.size(); ++c)
    scores += model.coefficients(static_cast<Eigen::Index>(c)) * features.x.col(model.features[c]);
  const Eigen::VectorXd win = softmax(scores);
  const std::vector<double> place = placeChances({win.data(), static_cast<std::size_t>(win.size())}, placesPaid);
  out.reserve(features.numbers.size());
  for (std::size_t i = 0; i < features.numbers.size(); ++i)
    out.push_back({features.numbers[i], win(static_cast<Eigen::Index>(i)), std::clamp(place[i], 0.0, 1.0)});
  return out;
}

}  // namespace placewise
