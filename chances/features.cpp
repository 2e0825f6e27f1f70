// Feature rows of a race: the tip engine's terms worked out as the engine
// works them out (field values over every listed runner), then the form and
// page columns, each bounded so that no page can give a value that is not a
// finite number.
#include "chances/features.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "readers/numeric_value.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {
namespace {

constexpr std::array<std::string_view, kFeatureColumns> kNames = {
    "form figure", "weight term", "barrier figure", "no form",    "recent placings", "runs shown",
    "first up",    "API",         "career wins",    "career places", "stakes",        "design rating"};

// Each older run counts this much less than the one after it: the latest
// run says most about the horse today, a run five starts back little.
constexpr double kOlderRunWeight = 0.7;

double bounded(double value, double low, double high) {
  if (!std::isfinite(value)) return 0.0;
  return std::clamp(value, low, high);
}

// The form's marks from the latest (the last character) back, runs only:
// a digit is a finishing place (0 is tenth or worse), another letter a run
// that did not finish; x is a spell, and spaces and "\~" are not marks.
struct FormReading {
  double recentPlacings = 0.0;
  int runs = 0;
  bool firstUp = false;
};

FormReading readForm(TextView form) {
  FormReading reading;
  double weight = 1.0, placed = 0.0, total = 0.0;
  bool latestMark = true;
  for (std::size_t p = form.size(); p-- > 0;) {
    const char16_t c = form[p];
    if (c == u' ' || c == u'~' || c == u'\\' || c == u'-' || c == u'/') continue;
    const bool spell = c == u'x' || c == u'X';
    if (latestMark) reading.firstUp = spell;
    latestMark = false;
    if (spell) continue;
    const bool placedRun = c >= u'1' && c <= u'3';
    placed += placedRun ? weight : 0.0;
    total += weight;
    weight *= kOlderRunWeight;
    ++reading.runs;
  }
  reading.recentPlacings = total > 0.0 ? placed / total : 0.0;
  return reading;
}

// "$12,500" as 12500: digits with commas between, after an optional "$".
double money(TextView text) {
  double value = 0.0;
  bool digits = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = value * 10.0 + (c - u'0');
      digits = true;
    } else if (c == u'.' || (digits && c != u',') || (!digits && c != u'$' && c != u' ')) {
      break;
    }
  }
  return value;
}

double logCount(TextView text) { return std::log1p(bounded(numericValue(text), 0.0, 1e6)); }

}  // namespace

std::string_view featureName(int feature) {
  return feature >= 0 && feature < kFeatureColumns ? kNames[static_cast<std::size_t>(feature)] : std::string_view{};
}

std::optional<int> featureByName(std::string_view name) {
  const auto found = std::find(kNames.begin(), kNames.end(), name);
  if (found == kNames.end()) return std::nullopt;
  return static_cast<int>(found - kNames.begin());
}

RaceInputs raceInputs(const RaceReport& report) {
  RaceInputs inputs(report.runners.size());
  for (std::size_t r = 0; r < report.runners.size(); ++r) {
    const RunnerRow& row = report.runners[r];
    RunnerInputs& in = inputs[r];
    in.number = static_cast<int>(bounded(numericValue(row.rowText), 0.0, 1e6));
    in.scratched = isScratched(row.rowText);
    in.form = row.form;
    in.weight = row.weight;
    in.barrier = row.barrier;
    if (r < report.columns.size()) {
      const RunnerColumns& columns = report.columns[r];
      in.api = columns.api;
      in.win = columns.win;
      in.place = columns.place;
      in.stakes = columns.stakes;
    }
  }
  return inputs;
}

RaceFeatures raceFeatures(const RaceInputs& inputs) {
  // The engine's field values: heaviest weight from 0, largest form figure
  // from 1, scratched runners included; a form it cannot score (more than
  // five marks) is taken as the field's largest, as a blank one is.
  double heaviest = 0.0, largestForm = 1.0;
  for (const RunnerInputs& in : inputs) {
    heaviest = std::max(heaviest, bounded(weightInKilograms(in.weight), 0.0, 1000.0));
    largestForm = std::max(largestForm, bounded(formFigure(in.form).value_or(0.0f), 0.0, 1000.0));
  }
  RaceFeatures features;
  for (const RunnerInputs& in : inputs)
    if (!in.scratched) features.numbers.push_back(in.number);
  features.x.resize(static_cast<Eigen::Index>(features.numbers.size()), kFeatureColumns);
  using namespace column;
  Eigen::Index row = 0;
  for (const RunnerInputs& in : inputs) {
    if (in.scratched) continue;
    const bool blank = isBlankForm(in.form);
    const std::optional<float> figure = formFigure(in.form);
    const FormReading form = readForm(in.form);
    auto x = features.x.row(row++);
    x(FormFigure) = blank || !figure ? largestForm : bounded(*figure, 0.0, 1000.0);
    x(WeightTerm) = heaviest - bounded(weightInKilograms(in.weight), 0.0, 1000.0);
    x(BarrierFigure) = bounded(barrierFigure(in.barrier), 0.0, 1000.0);
    x(NoForm) = blank ? 1.0 : 0.0;
    x(RecentPlacings) = form.recentPlacings;
    x(RunsShown) = std::min(form.runs, 20);
    x(FirstUp) = form.firstUp ? 1.0 : 0.0;
    x(Api) = std::log1p(bounded(numericValue(in.api), 0.0, 1e6));
    x(CareerWins) = logCount(in.win);
    x(CareerPlaces) = logCount(in.place);
    x(Stakes) = std::log1p(bounded(money(in.stakes), 0.0, 1e12) / 1000.0);
    x(DesignRating) = -(x(FormFigure) + x(WeightTerm) + x(BarrierFigure));
  }
  return features;
}

}  // namespace placewise
