// The chances in the record: a fit on 2,000 of the stand-in's races judged
// walk-forward, stored and read back, the chances kept as shown, the refit
// after new results, and the clear outcomes of a record too small or a race
// with nothing to rate.
#include <cmath>

#include <gtest/gtest.h>

#include "record/chance_record.hpp"
#include "record/database.hpp"
#include "tests/record/record_test_support.hpp"
#include "tests/support/stand_in_record.hpp"

namespace placewise {
namespace {

using testing::TemporaryFolder;

class StandInChances : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A raw pointer, deleted in TearDownTestSuite.
    folder_ = new TemporaryFolder("stand_in_chances");
    // This store goes out of scope before any test opens the file.
    RecordStore store(folder_->path() / "record.sqlite");
    testing::recordStandInRaces(store, 2000);
  }
  static void TearDownTestSuite() { delete folder_; }
  static std::filesystem::path file() { return folder_->path() / "record.sqlite"; }
  static TemporaryFolder* folder_;
};
TemporaryFolder* StandInChances::folder_ = nullptr;

TEST_F(StandInChances, WalkForwardBeatsChanceAndIsCalibrated) {
  RecordStore store(file());
  const ChanceData data = chanceData(store);
  // Allows up to 100 of the 2000 recorded races to be missing from the data.
  ASSERT_GT(data.races(), 1900);
  const WalkForwardReport report = walkForward(data);
  ASSERT_GT(report.racesJudged, 1000);
  // An upper bound below zero puts the whole interval below zero.
  EXPECT_LT(report.fullVsChance.high, 0.0);
  EXPECT_LT(report.designVsChance.high, 0.0);
  EXPECT_GT(report.full.pseudoR2, 0.0);
  // The race-by-race comparison with the design rating, and its interval.
  EXPECT_LE(report.fullVsDesign.low, report.fullVsDesign.mean);
  EXPECT_LE(report.fullVsDesign.mean, report.fullVsDesign.high);
  int outside = 0;
  for (const auto* table : {&report.winCalibration, &report.placeCalibration}) {
    ASSERT_EQ(table->size(), 10u);
    // Each bool adds 0 or 1, counting bins whose predicted value falls outside their own low to
    // high range, across two tables of 10 bins each.
    for (const CalibrationBin& bin : *table) outside += bin.predicted < bin.low || bin.predicted > bin.high;
  }
  EXPECT_LE(outside, 2) << "of 20 bins at 95 %";
}

TEST_F(StandInChances, FitIsStoredWithItsJudgementAndShipsTheFullModelOnlyWhenItEarnedIt) {
  RecordStore store(file());
  const StoredFit fit = fitChances(store, 1767300000);
  const std::optional<StoredFit> back = latestFit(store);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, fit.id);
  EXPECT_EQ(back->model.features, fit.model.features);
  // The coefficients are read back from the store, so they are compared within 1e-12 rather than
  // exactly.
  EXPECT_LT((back->model.coefficients - fit.model.coefficients).cwiseAbs().maxCoeff(), 1e-12);
  EXPECT_EQ(back->model.races, racesWithResults(store));
  // The kind follows the judgement: the full model is kept only when the upper bound of
  // fullVsDesign is below zero.
  const bool full = fit.judgement.fullVsDesign.high < 0.0;
  EXPECT_EQ(fit.kind, full ? "full model" : "design rating");
  EXPECT_EQ(fit.model.features, full ? fullModelFeatures() : designRatingFeatures());
  // No result has been added since the fit, so no refit is due.
  EXPECT_FALSE(refitIfDue(store).refitted);  // nothing new since
}

TEST_F(StandInChances, ChancesAreKeptAsShownAndJudgedLive) {
  RecordStore store(file());
  // Tests in the suite share one file and may run alone or in any order, so a fit is made here
  // only if none is stored yet.
  if (!latestFit(store)) fitChances(store, 1767300000);
  // Another 100 races recorded after the fit: each keeps its chances as shown.
  testing::recordStandInRaces(store, 100, std::chrono::year(2027) / 1 / 1);
  Statement kept = store.database().prepare("SELECT COUNT(DISTINCT race_id) FROM live_chances");
  ASSERT_TRUE(kept.step());
  // Exactly 100 races have live chances, so the 2000 races recorded before any fit have none.
  EXPECT_EQ(kept.integer(0), 100);
  const LiveScore live = liveScore(store, {});
  EXPECT_EQ(live.races, 100);
  EXPECT_TRUE(std::isfinite(live.live.logLoss));
  EXPECT_FALSE(live.winCalibration.empty());
}

TEST(Chances, TooFewRacesGiveTheirCountNotAChance) {
  TemporaryFolder folder("chances_too_few");
  RecordStore store(folder.path() / "record.sqlite");
  try {
    // The store has no results yet, so the fit has to fail with the count, which is 0 here.
    fitChances(store, 0);
    FAIL() << "a fit without results";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.kind(), RecordError::Kind::Failed);
    EXPECT_STREQ(error.what(), "Chances need 300 races with results (now 0).");
  }
  const long long id = store.recordRace(testing::shownRace("2026-03-01", 1));
  store.addResult(id, RaceResult{.placings = {{1}, {2}, {3}}, .starters = 8});
  // One recorded race with a result counts as one race of data.
  EXPECT_EQ(chanceData(store).races(), 1);
  EXPECT_FALSE(refitIfDue(store).refitted);
  const ShownChances shown = shownChances(latestFit(store), racesWithResults(store), testing::shownRace("2026-03-02", 1).report);
  EXPECT_TRUE(shown.runners.empty());
  // With no stored fit and 1 race, no runner gets a chance. The message repeats the count but has
  // no closing full stop, unlike the error above.
  EXPECT_EQ(shown.unavailable, "Chances need 300 races with results (now 1)");
}

// A fit of the design rating alone, with a scale of 1.
StoredFit designFit() {
  StoredFit fit;
  fit.id = 1;
  fit.kind = "design rating";
  fit.model.features = designRatingFeatures();
  fit.model.coefficients = Eigen::VectorXd::Ones(1);
  fit.model.standardErrors = Eigen::VectorXd::Zero(1);
  // 300 races, the number the messages above give as needed, so shownChances goes ahead with this
  // fit.
  fit.model.races = 300;
  return fit;
}

TEST(Chances, OddRacesGiveFiniteChancesThatAddUp) {
  struct Case {
    const char* what;
    int runners;
    std::vector<int> scratched;
    bool blankColumns;
    std::size_t starters;
    int placesPaid;
  };
  // Expected results: one runner left gives 1 starter and 1 place; all scratched gives none; a
  // field of 24 pays 3 places; blank columns still leave 8 starters.
  const Case cases[] = {
      {"all scratched but one", 8, {1, 2, 3, 4, 5, 6, 7}, false, 1, 1},
      {"all scratched", 8, {1, 2, 3, 4, 5, 6, 7, 8}, false, 0, 0},
      {"a field of 24", 24, {}, false, 24, 3},
      {"every column blank", 8, {}, true, 8, 3},
  };
  for (const Case& c : cases) {
    ShownRace race = testing::shownRace("2026-03-01", 1, c.scratched);
    race.report.runners.resize(std::min<std::size_t>(race.report.runners.size(), c.runners));
    // Runners numbered 9 up to c.runners are added, which is 16 of them for the field of 24 and
    // none for 8.
    for (int n = 9; n <= c.runners; ++n) race.report.runners.push_back(testing::runner(n, "3", "Horse", "55", n));
    if (c.blankColumns)
      for (RunnerRow& row : race.report.runners) row = {row.rowText, u"", u"", u"", u"", u""};
    const ShownChances shown = shownChances(designFit(), 300, race.report);
    ASSERT_EQ(shown.runners.size(), c.starters) << c.what;
    double win = 0.0, place = 0.0;
    for (const RunnerChance& r : shown.runners) {
      EXPECT_TRUE(std::isfinite(r.win) && std::isfinite(r.place)) << c.what;
      win += r.win;
      place += r.place;
    }
    // With no starters the loop adds nothing, so only the notice is checked.
    if (c.starters == 0) {
      EXPECT_FALSE(shown.unavailable.empty());
      continue;
    }
    EXPECT_NEAR(win, 1.0, 1e-9) << c.what;
    // The place chances add up to the places paid, capped at the number of starters. One starter
    // with one place paid gives 1, and 24 starters with 3 places give 3.
    EXPECT_NEAR(place, std::min<double>(c.placesPaid, c.starters), 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace placewise
