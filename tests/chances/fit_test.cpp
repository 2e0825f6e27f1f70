// The fit on races drawn from a known softmax: it finds the coefficients
// that made them, the walk-forward run judges it better than chance and
// calibrated, and on races of pure luck it finds no edge and says so.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "chances/chance_model.hpp"
#include "chances/race_chances.hpp"
#include "chances/walk_forward.hpp"

namespace placewise {
namespace {

// Draws from mt19937_64, whose output the standard fixes, by arithmetic
// written here, so the races are the same with every library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
  int pick(const Eigen::VectorXd& p) {
    double u = uniform();
    for (Eigen::Index i = 0; i + 1 < p.size(); ++i)
      if ((u -= p(i)) < 0.0) return static_cast<int>(i);
    return static_cast<int>(p.size() - 1);
  }

 private:
  std::mt19937_64 engine_;
};

// `races` races of 6 to 14 runners over days of 40 races, three features
// drawn at random in the first three columns, the winner drawn from the
// softmax of `truth` (zero: pure luck) and the next places one after
// another as the place chances assume.
ChanceData drawnRaces(int races, const Eigen::Vector3d& truth, std::uint64_t seed) {
  Draws draws(seed);
  ChanceDataBuilder builder;
  for (int r = 0; r < races; ++r) {
    const int n = 6 + r % 9;
    RaceFeatures f;
    f.x = Eigen::MatrixXd::Zero(n, kFeatureColumns);
    for (int i = 0; i < n; ++i) {
      f.numbers.push_back(i + 1);
      for (int c = 0; c < 3; ++c) f.x(i, c) = draws.normal();
      f.x(i, column::DesignRating) = -(f.x(i, 0) + f.x(i, 1) + f.x(i, 2));
    }
    const Eigen::VectorXd win = softmax(f.x.leftCols(3) * truth);
    std::vector<std::vector<int>> placings;
    for (const double exponent : {1.0, PlaceExponents{}.second, PlaceExponents{}.third}) {
      Eigen::VectorXd weights = win.array().pow(exponent);
      for (const auto& placed : placings) weights(placed.front() - 1) = 0.0;
      placings.push_back({draws.pick(weights / weights.sum()) + 1});
    }
    const int day = r / 40;
    const std::string date = "2026-" + std::to_string(101 + day / 28).substr(1) + "-" +
                             std::to_string(101 + day % 28).substr(1);
    builder.add(f, placings, n >= 8 ? 3 : 2, date);
  }
  return builder.finish();
}

TEST(Fit, RecoversKnownCoefficientsWithinTheirIntervals) {
  const Eigen::Vector3d truth(0.8, -0.5, 0.2);
  const ChanceData data = drawnRaces(3000, truth, 7);
  const ChanceModel model = fitModel(data, {0, 1, 2}, data.races());
  ASSERT_TRUE(model.fitted());
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(model.standardErrors(c), 0.0);
    EXPECT_NEAR(model.coefficients(c), truth(c), 1.96 * model.standardErrors(c)) << c;
  }
  EXPECT_EQ(model.races, 3000);
  EXPECT_EQ(model.throughDate, data.dates.back());
}

TEST(WalkForward, FindsTheEdgeThatIsThereAndIsCalibrated) {
  const ChanceData data = drawnRaces(2000, Eigen::Vector3d(0.8, -0.5, 0.2), 11);
  WalkForwardOptions options;
  options.features = {0, 1, 2};
  const WalkForwardReport report = walkForward(data, options);
  EXPECT_EQ(report.racesJudged, 2000 - 320);  // days of 40 races: the first judged has 320 before it
  EXPECT_LT(report.fullVsChance.high, 0.0);
  EXPECT_GT(report.full.pseudoR2, 0.05);
  EXPECT_NEAR(report.chance.pseudoR2, 0.0, 1e-12);
  ASSERT_EQ(report.winCalibration.size(), 10u);
  ASSERT_EQ(report.placeCalibration.size(), 10u);
  int outside = 0;
  for (const auto* table : {&report.winCalibration, &report.placeCalibration})
    for (const CalibrationBin& bin : *table) outside += bin.predicted < bin.low || bin.predicted > bin.high;
  EXPECT_LE(outside, 2) << "of 20 bins at 95 %";
  EXPECT_NE(verdict(report).find("beats chance"), std::string::npos);
}

TEST(WalkForward, FindsNoEdgeInPureLuckAndSaysSo) {
  const ChanceData data = drawnRaces(2000, Eigen::Vector3d::Zero(), 5);
  const WalkForwardReport report = walkForward(data);
  EXPECT_NEAR(report.full.pseudoR2, 0.0, 0.01);
  EXPECT_NEAR(report.design.pseudoR2, 0.0, 0.01);
  EXPECT_GT(report.fullVsChance.high, 0.0);
  EXPECT_FALSE(fullModelBeatsDesign(report));
  EXPECT_NE(verdict(report).find("No edge found"), std::string::npos);
}

TEST(WalkForward, TooFewRacesJudgesNothing) {
  for (int races : {0, 1, 299}) {
    const WalkForwardReport report = walkForward(drawnRaces(races, Eigen::Vector3d(1, 0, 0), 3));
    EXPECT_EQ(report.racesJudged, 0);
    EXPECT_TRUE(report.winCalibration.empty());
    EXPECT_EQ(report.full.pseudoR2, 0.0);
    EXPECT_NE(verdict(report).find("No race judged"), std::string::npos);
  }
}

TEST(ChanceData, LeavesOutRacesThatTeachNothing) {
  ChanceDataBuilder builder;
  RaceFeatures two;
  two.numbers = {4, 9};
  two.x = Eigen::MatrixXd::Zero(2, kFeatureColumns);
  RaceFeatures one = two;
  one.numbers = {4};
  one.x = Eigen::MatrixXd::Zero(1, kFeatureColumns);
  EXPECT_FALSE(builder.add(one, {{4}}, 1, "2026-01-01"));         // all scratched but one
  EXPECT_FALSE(builder.add(two, {{5}}, 1, "2026-01-01"));         // the winner did not start
  EXPECT_FALSE(builder.add(two, {}, 1, "2026-01-01"));            // no placings
  EXPECT_TRUE(builder.add(two, {{4, 9}}, 1, "2026-01-02"));       // a dead heat shares the win
  const ChanceData data = builder.finish();
  ASSERT_EQ(data.races(), 1);
  EXPECT_EQ(data.won(0), 0.5);
  EXPECT_EQ(data.won(1), 0.5);
}

}  // namespace
}  // namespace placewise
