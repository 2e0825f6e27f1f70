// A fitted chance model: which features it reads, their coefficients and
// what it was fitted on; and the chances it gives a race.
#pragma once

#include <string>
#include <vector>

#include <Eigen/Dense>

#include "chances/chance_data.hpp"
#include "chances/features.hpp"
#include "chances/softmax_fit.hpp"

namespace placewise {

// Races with results a fit needs before any chance is shown. With a dozen
// coefficients and about ten runners a race, 300 winners put each
// coefficient's standard error near a tenth of its spread, and a
// walk-forward run on the stand-in's races shows the out-of-sample log loss
// settling from about that many races on.
constexpr int kMinimumRaces = 300;

// "Chances need 300 races with results (now 12)".
std::string chancesNeedText(int racesWithResults);

// Every feature the full model was tried with, and the ones it keeps: those
// that lowered the walk-forward log loss of the stand-in's races (see
// bench/chances/feature_ablation.cpp): the weight term, the barrier figure
// and the recent placings. The others each made it a little worse on races
// it never saw, so they were dropped; the design rating keeps the form
// figure.
std::vector<int> candidateFeatures();
std::vector<int> fullModelFeatures();
// The design rating through one fitted scale.
std::vector<int> designRatingFeatures();

struct ChanceModel {
  std::vector<int> features;        // feature columns it reads
  Eigen::VectorXd coefficients;     // one per feature, in the feature's units
  Eigen::VectorXd standardErrors;
  int races = 0;                    // races with results it was fitted on
  std::string throughDate;          // the last race day among them
  bool fitted() const { return races > 0 && coefficients.size() == static_cast<Eigen::Index>(features.size()); }
};

// Fits `features` on the first `races` races of `data`.
ChanceModel fitModel(const ChanceData& data, const std::vector<int>& features, int races,
                     const FitOptions& options = {});

struct RunnerChance {
  int number = 0;
  double win = 0.0, place = 0.0;  // place: within the places paid
};

// The chances of the runners able to start, in list order; empty when the
// model is not fitted or no runner starts.
std::vector<RunnerChance> raceChances(const ChanceModel& model, const RaceFeatures& features, int placesPaid);

}  // namespace placewise
