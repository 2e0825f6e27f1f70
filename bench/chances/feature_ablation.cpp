// Which features earn their place: the walk-forward log loss of the model
// with every candidate feature beside the same model with each dropped in
// turn, on a record file given (or 4,000 stand-in races recorded in a
// temporary folder). A feature whose dropping lowers the log loss does not
// earn it. Then the kept features alone, and the place calibration with
// the discount exponents beside the exact sum.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "chances/walk_forward.hpp"
#include "record/chance_record.hpp"
#include "tests/support/stand_in_record.hpp"

namespace placewise {
namespace {

void printBins(const char* what, const std::vector<CalibrationBin>& bins) {
  std::printf("%s calibration (predicted, observed [95 %% interval], runners):\n", what);
  for (const CalibrationBin& b : bins)
    std::printf("  %.4f  %.4f [%.4f, %.4f]  %d%s\n", b.predicted, b.observed, b.low, b.high, b.count,
                b.predicted < b.low || b.predicted > b.high ? "  outside" : "");
}

int run(int argc, char** argv) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ablation_" + std::to_string(getpid()));
  const std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : folder / "record.sqlite";
  ChanceData data;
  {
    RecordStore store(file);
    if (argc <= 1) testing::recordStandInRaces(store, 4000);
    data = chanceData(store);
  }
  std::filesystem::remove_all(folder);
  WalkForwardOptions options;
  options.features = candidateFeatures();
  const WalkForwardReport all = walkForward(data, options);
  std::printf("%d races with results, %d judged walk-forward\n", data.races(), all.racesJudged);
  std::printf("log loss per race: chance %.5f, design rating %.5f, full model %.5f (pseudo-R2 %.4f)\n",
              all.chance.logLoss, all.design.logLoss, all.full.logLoss, all.full.pseudoR2);
  std::printf("full - design per race: %.5f [%.5f, %.5f]\n", all.fullVsDesign.mean, all.fullVsDesign.low,
              all.fullVsDesign.high);
  printBins("win", all.winCalibration);
  printBins("place", all.placeCalibration);
  std::printf("dropping one feature (log loss, change against the full model; below 0: better without it):\n");
  for (int dropped : candidateFeatures()) {
    WalkForwardOptions without = options;
    std::erase(without.features, dropped);
    const WalkForwardReport r = walkForward(data, without);
    std::printf("  %-16s %.5f  %+.5f\n", std::string(featureName(dropped)).c_str(), r.full.logLoss,
                r.full.logLoss - all.full.logLoss);
  }
  std::vector<int> kept;
  for (int feature : candidateFeatures()) {
    WalkForwardOptions without = options;
    std::erase(without.features, feature);
    if (walkForward(data, without).full.logLoss > all.full.logLoss) kept.push_back(feature);
  }
  WalkForwardOptions keptOnly = options;
  keptOnly.features = kept;
  const WalkForwardReport k = walkForward(data, keptOnly);
  std::printf("only the features that earned their place:");
  for (int f : kept) std::printf(" %s,", std::string(featureName(f)).c_str());
  std::printf(" log loss %.5f (pseudo-R2 %.4f), against the design rating %.5f [%.5f, %.5f]\n", k.full.logLoss,
              k.full.pseudoR2, k.fullVsDesign.mean, k.fullVsDesign.low, k.fullVsDesign.high);
  keptOnly.placeExponents = {0.81, 0.65};
  printBins("place with the discount exponents 0.81 and 0.65", walkForward(data, keptOnly).placeCalibration);
  return 0;
}

}  // namespace
}  // namespace placewise

int main(int argc, char** argv) { return placewise::run(argc, argv); }
