// The walk-forward run: days in order, a refit of both models when the past
// has grown enough, the day's races predicted by fits that never saw them.
#include "chances/walk_forward.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "chances/race_chances.hpp"

namespace placewise {
namespace {

// Runs both fitted models over the stored races day by day and scores each judged race against the
// uniform 1/N chance. walkForward groups races by date, refits when the past has grown enough, and
// predicts each race with fits made only on earlier days. Per-race log losses go into a Tally;
// their differences become means with normal intervals in meanWithInterval. The full model's win
// and place chances become calibration bins with Wilson intervals. verdict and
// fullModelBeatsDesign only read the finished report.
constexpr double kZ95 = 1.959963984540054;

// Sums of per-race log losses and their differences.
struct Tally {
  double chance = 0.0, design = 0.0, full = 0.0;
  std::vector<double> fullMinusDesign, fullMinusChance, designMinusChance;
};

// The interval is the mean plus or minus kZ95 times the standard error, using the sample variance
// with n - 1. For example, {1, 3} gives mean 2, variance 2 and standard error 1, so the interval
// is about [0.04, 3.96]. An empty list gives all zeros, and a single value gives an interval of
// zero width.
LossDifference meanWithInterval(const std::vector<double>& values) {
  LossDifference d;
  const double n = static_cast<double>(values.size());
  if (values.empty()) return d;
  d.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  double squares = 0.0;
  for (double v : values) squares += (v - d.mean) * (v - d.mean);
  const double halfWidth = values.size() > 1 ? kZ95 * std::sqrt(squares / (n - 1.0) / n) : 0.0;
  d.low = d.mean - halfWidth;
  d.high = d.mean + halfWidth;
  return d;
}

}  // namespace

std::vector<CalibrationBin> calibrationBins(std::vector<Prediction> predictions) {
  std::vector<CalibrationBin> bins;
  if (predictions.empty()) return bins;
  // A stable sort keeps predictions with equal chances in the order they arrived, so the bin
  // contents do not depend on the sort.
  std::stable_sort(predictions.begin(), predictions.end(),
                   [](const Prediction& a, const Prediction& b) { return a.predicted < b.predicted; });
  const std::size_t n = predictions.size(), binCount = std::min<std::size_t>(10, n);
  for (std::size_t b = 0; b < binCount; ++b) {
    // The boundaries b*n/binCount split n into near-equal counts; for example, n = 25 gives bins
    // of 2, 3, 2, 3 and so on. Because binCount never exceeds n, every bin holds at least one
    // prediction, so the division by count below is never by zero.
    const std::size_t first = b * n / binCount, last = (b + 1) * n / binCount;
    CalibrationBin bin;
    bin.count = static_cast<int>(last - first);
    double predicted = 0.0, observed = 0.0;
    for (std::size_t k = first; k < last; ++k) {
      predicted += predictions[k].predicted;
      observed += predictions[k].observed;
    }
    bin.predicted = predicted / bin.count;
    bin.observed = observed / bin.count;
    // The observed sum serves as the hit count, so a dead-heater's share counts as a fraction of a
    // hit.
    std::tie(bin.low, bin.high) = wilsonInterval(observed, bin.count);
    bins.push_back(bin);
  }
  return bins;
}

namespace {

// Only runners with a positive share add to the loss. The floor turns a zero chance for a winner
// into a large finite loss instead of infinity.
double raceLogLoss(const Eigen::VectorXd& chances, const Eigen::VectorXd& won) {
  double loss = 0.0;
  for (Eigen::Index i = 0; i < chances.size(); ++i)
    if (won(i) > 0.0) loss -= won(i) * std::log(std::max(chances(i), 1e-300));
  return loss;
}

// The chance model scored against itself gets a pseudo-R2 of 0. A chance loss of 0, as when every
// race has a single runner, also yields 0 instead of a division by zero.
ModelScore score(double loss, double chanceLoss, int races) {
  if (races == 0) return {};
  return {loss / races, chanceLoss > 0.0 ? 1.0 - loss / chanceLoss : 0.0};
}

// Both bounds are inclusive and compared as strings; an unset bound places no limit.
bool judged(const std::string& day, const WalkForwardOptions& options) {
  return (!options.from || day >= *options.from) && (!options.to || day <= *options.to);
}

}  // namespace

// For example, 0 hits in 10 gives p = 0, a centre of about 0.139 and a half-width of about 0.139,
// so the interval is [0, 0.277] rather than collapsing to [0, 0].
std::pair<double, double> wilsonInterval(double hits, int count) {
  if (count <= 0) return {0.0, 0.0};
  const double n = count, p = std::clamp(hits / n, 0.0, 1.0), z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

WalkForwardReport walkForward(const ChanceData& data, const WalkForwardOptions& options) {
  WalkForwardReport report;
  report.racesWithResults = data.races();
  const Eigen::MatrixXd fullX = columns(data, options.features);
  const Eigen::MatrixXd designX = columns(data, designRatingFeatures());
  const StackedRaces fullData = stacked(data, fullX), designData = stacked(data, designX);
  SoftmaxFit full, design;
  int fittedOn = 0;
  Tally tally;
  std::vector<Prediction> win, place;
  // Here `day` is the index of the first race of a date. The loop below only gathers a contiguous
  // run of equal dates, so the races must be stored grouped by date.
  for (int day = 0; day < data.races();) {
    int end = day;
    while (end < data.races() && data.dates[static_cast<std::size_t>(end)] == data.dates[static_cast<std::size_t>(day)])
      ++end;
    const std::string& date = data.dates[static_cast<std::size_t>(day)];
    if (day >= options.minimumRaces && judged(date, options)) {
      // Passing `day` as the race count fits only on rows of earlier days, starting from the
      // previous coefficients (zeros on the first fit). With fittedOn = 1000 and refitGrowth =
      // 0.1, the next refit waits until 1100 races lie before the day.
      if (fittedOn == 0 || day >= fittedOn * (1.0 + options.refitGrowth)) {
        full = fitSoftmax(fullData, day, options.fit, full.coefficients);
        design = fitSoftmax(designData, day, options.fit, design.coefficients);
        fittedOn = day;
        ++report.fits;
      }
      if (report.firstDay.empty()) report.firstDay = date;
      report.lastDay = date;
      ++report.daysJudged;
      for (int r = day; r < end; ++r) {
        const Eigen::Index first = data.starts[static_cast<std::size_t>(r)];
        const Eigen::Index n = data.starts[static_cast<std::size_t>(r) + 1] - first;
        const Eigen::VectorXd won = data.won.segment(first, n);
        const Eigen::VectorXd fullChances = softmax(fullX.middleRows(first, n) * full.coefficients);
        const Eigen::VectorXd designChances = softmax(designX.middleRows(first, n) * design.coefficients);
        // Uniform chances of 1/n give every race a log loss of log n.
        const double chanceLoss = std::log(static_cast<double>(n));
        const double fullLoss = raceLogLoss(fullChances, won), designLoss = raceLogLoss(designChances, won);
        tally.chance += chanceLoss;
        tally.full += fullLoss;
        tally.design += designLoss;
        tally.fullMinusDesign.push_back(fullLoss - designLoss);
        tally.fullMinusChance.push_back(fullLoss - chanceLoss);
        tally.designMinusChance.push_back(designLoss - chanceLoss);
        const int paid = data.placesPaid[static_cast<std::size_t>(r)];
        const std::vector<double> placeChance =
            placeChances({fullChances.data(), static_cast<std::size_t>(n)}, paid, options.placeExponents);
        for (Eigen::Index i = 0; i < n; ++i) {
          win.push_back({fullChances(i), won(i)});
          // Place chances are scored only in races that pay at least two places.
          if (paid >= 2) place.push_back({placeChance[static_cast<std::size_t>(i)], data.placed(first + i)});
        }
        ++report.racesJudged;
      }
    }
    day = end;
  }
  report.chance = score(tally.chance, tally.chance, report.racesJudged);
  report.design = score(tally.design, tally.chance, report.racesJudged);
  report.full = score(tally.full, tally.chance, report.racesJudged);
  report.fullVsDesign = meanWithInterval(tally.fullMinusDesign);
  report.fullVsChance = meanWithInterval(tally.fullMinusChance);
  report.designVsChance = meanWithInterval(tally.designMinusChance);
  report.winCalibration = calibrationBins(std::move(win));
  report.placeCalibration = calibrationBins(std::move(place));
  return report;
}

bool fullModelBeatsDesign(const WalkForwardReport& report) {
  // A negative difference means the full model has the lower loss, so the upper end of the
  // interval being below zero means it wins beyond doubt.
  return report.racesJudged > 0 && report.fullVsDesign.high < 0.0;
}

std::string verdict(const WalkForwardReport& report) {
  if (report.racesJudged == 0)
    return "No race judged yet: a day is judged once " + std::to_string(kMinimumRaces) +
           " races with results lie before it.";
  std::string text;
  if (report.fullVsChance.high < 0.0)
    text = "The full model beats chance (1/N) on races it never saw.";
  else
    text = "No edge found: the full model does no better than chance (1/N) on races it never saw.";
  // When the interval straddles zero, the design rating is kept as the model shown, just as when
  // it wins outright.
  if (fullModelBeatsDesign(report))
    text += " It beats the design rating race by race, so its chances are the ones shown.";
  else if (report.fullVsDesign.low > 0.0)
    text += " The design rating does better than the full model; the design rating's chances are shown.";
  else
    text += " It does not beat the design rating beyond doubt; the design rating's chances are shown.";
  return text;
}

}  // namespace placewise
