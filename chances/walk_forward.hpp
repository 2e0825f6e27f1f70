// The chance models judged on races they never saw: for each race day, the
// models fitted on the days before it predict it. Three models side by
// side: chance alone (1/N), the design rating through a softmax with one
// fitted scale, and the full model; log loss per race, pseudo-R2 against
// 1/N, the full model's difference from the other two race by race, and
// calibration tables of the full model's win and place chances.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chances/chance_data.hpp"
#include "chances/chance_model.hpp"
#include "chances/race_chances.hpp"

namespace placewise {

struct WalkForwardOptions {
  std::optional<std::string> from, to;  // race days judged (fits still use every earlier day)
  std::vector<int> features = fullModelFeatures();
  int minimumRaces = kMinimumRaces;     // a day is judged once this many races lie before it
  // The models are fitted again before a day once the races before it have
  // grown by this share since the last fit: every day while the record is
  // young, every few days once it holds thousands of races.
  double refitGrowth = 0.1;
  // Fits to a hundred-thousandth of each feature's spread, without
  // standard errors: a walk-forward fit only predicts.
  FitOptions fit = {1.0, 50, 1e-5, false};
  PlaceExponents placeExponents;
};

struct ModelScore {
  double logLoss = 0.0;   // per race: minus the log of the chance given the winner
  double pseudoR2 = 0.0;  // 1 - log-likelihood / log-likelihood of 1/N
};

// The mean race-by-race difference of log loss, with its 95 % interval.
struct LossDifference {
  double mean = 0.0, low = 0.0, high = 0.0;
};

// Runners grouped by predicted chance: ten bins of equal count.
struct CalibrationBin {
  double predicted = 0.0;  // mean predicted chance
  double observed = 0.0;   // the rate that came true
  int count = 0;
  double low = 0.0, high = 0.0;  // Wilson 95 % interval of the observed rate
};

struct WalkForwardReport {
  int racesWithResults = 0;  // in the data
  int racesJudged = 0;
  int daysJudged = 0;
  int fits = 0;
  std::string firstDay, lastDay;  // judged
  ModelScore chance, design, full;
  LossDifference fullVsDesign, fullVsChance, designVsChance;
  std::vector<CalibrationBin> winCalibration, placeCalibration;
};

WalkForwardReport walkForward(const ChanceData& data, const WalkForwardOptions& options = {});

// A predicted chance and what came of it (1, 0, or a dead-heater's share).
struct Prediction {
  double predicted = 0.0, observed = 0.0;
};
// Ten bins of equal count by predicted chance (fewer for fewer predictions):
// equal counts give each bin the same weight of evidence, where bins of
// equal width would leave the bins of the long shots' chances nearly all of
// the runners and the top bins a handful.
std::vector<CalibrationBin> calibrationBins(std::vector<Prediction> predictions);

// The Wilson score interval of `hits` out of `count` at 95 %: [0, 0] for none.
std::pair<double, double> wilsonInterval(double hits, int count);

// In plain words: whether the full model beats the design rating and either
// beats chance, with the intervals behind the judgement.
std::string verdict(const WalkForwardReport& report);

// Whether the full model's features have earned their place: the races it
// never saw give it a lower log loss than the design rating, beyond doubt.
bool fullModelBeatsDesign(const WalkForwardReport& report);

}  // namespace placewise
