// What the chance model knows of a runner: the tip engine's three terms, the
// form read as a punter reads it, and the page's columns the tips leave
// unused, each as one number in a row per runner able to start.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <Eigen/Dense>

#include "readers/text.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// The texts of one runner that its features are made from, as the page gave
// them; the record keeps them per race.
struct RunnerInputs {
  int number = 0;
  bool scratched = false;
  Text form, weight, barrier, api, win, place, stakes;
  bool operator==(const RunnerInputs&) const = default;
};
using RaceInputs = std::vector<RunnerInputs>;

// Every runner of a report, in list order; the page columns are blank when
// the report has none (a report read back from an older record).
RaceInputs raceInputs(const RaceReport& report);

// The columns of a feature row. The first eleven are the model's features;
// DesignRating is the tip engine's rating turned round (higher is better),
// the single column of the design-rating model.
namespace column {
enum Feature : int {
  FormFigure,      // the tip engine's form figure; a blank form takes the field's largest
  WeightTerm,      // the field's heaviest weight minus the runner's, kg
  BarrierFigure,   // the barrier over 3
  NoForm,          // 1 when the runner has no form shown
  RecentPlacings,  // share of its runs placed in the first three, the latest run counting most
  RunsShown,       // runs in the form, a spell (x) not counted
  FirstUp,         // 1 when its latest mark is a spell: it resumes after a break
  Api,             // log(1 + average prize index)
  CareerWins,      // log(1 + wins)
  CareerPlaces,    // log(1 + places)
  Stakes,          // log(1 + prize money in thousands)
  DesignRating,    // -(form figure + weight term + barrier figure)
  kFeatureColumns
};
}  // namespace column
using column::kFeatureColumns;

std::string_view featureName(int feature);
std::optional<int> featureByName(std::string_view name);

// The runners able to start and their feature rows, in list order.
struct RaceFeatures {
  std::vector<int> numbers;
  Eigen::MatrixXd x;  // starters x kFeatureColumns, every value finite
};
RaceFeatures raceFeatures(const RaceInputs& inputs);

}  // namespace placewise
