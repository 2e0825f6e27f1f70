// Feature rows from runner texts: the form as a punter reads it, the page
// columns in their transforms, scratched runners left out, and nothing but
// finite numbers whatever the texts.
#include <cmath>

#include <gtest/gtest.h>

#include "chances/features.hpp"

namespace placewise {
namespace {

RunnerInputs runner(int number, const char16_t* form, const char16_t* weight = u"56", const char16_t* barrier = u"3") {
  RunnerInputs in;
  in.number = number;
  in.form = form;
  in.weight = weight;
  in.barrier = barrier;
  return in;
}

TEST(Features, FormReadLatestFirst) {
  struct Case {
    const char16_t* form;
    double recentPlacings;
    int runs;
    bool firstUp;
  };
  // Weights 1, 0.7, 0.49, ... from the last mark back.
  const Case cases[] = {
      {u"1", 1.0, 1, false},
      {u"91", 1.0 / 1.7, 2, false},
      {u"19", 0.7 / 1.7, 2, false},
      {u"x12", 1.0, 2, false},
      {u"21x", 1.0, 2, true},
      {u"f0", 0.0, 2, false},
      {u"\\~", 0.0, 0, false},
      {u"", 0.0, 0, false},
  };
  for (const Case& c : cases) {
    const RaceFeatures f = raceFeatures({runner(1, c.form), runner(2, u"5")});
    EXPECT_NEAR(f.x(0, column::RecentPlacings), c.recentPlacings, 1e-12) << toUtf8(c.form);
    EXPECT_EQ(f.x(0, column::RunsShown), c.runs) << toUtf8(c.form);
    EXPECT_EQ(f.x(0, column::FirstUp), c.firstUp ? 1.0 : 0.0) << toUtf8(c.form);
  }
}

TEST(Features, TipTermsAndPageColumns) {
  RunnerInputs a = runner(1, u"\\~", u"58.5", u"4");
  a.api = u"1.2";
  a.win = u"3";
  a.place = u"5";
  a.stakes = u"$12,000";
  RunnerInputs b = runner(2, u"123", u"55", u"9");
  RunnerInputs scratched = runner(3, u"11", u"60");
  scratched.scratched = true;
  const RaceFeatures f = raceFeatures({a, scratched, b});
  ASSERT_EQ(f.numbers, (std::vector<int>{1, 2}));
  // The heaviest weight and largest form figure count the scratched runner, as the tip engine does.
  EXPECT_NEAR(f.x(0, column::WeightTerm), 1.5, 1e-6);
  EXPECT_NEAR(f.x(1, column::WeightTerm), 5.0, 1e-6);
  EXPECT_EQ(f.x(0, column::NoForm), 1.0);
  EXPECT_NEAR(f.x(0, column::FormFigure), f.x(1, column::FormFigure), 1e-6);  // "123" is the largest figure
  EXPECT_NEAR(f.x(1, column::FormFigure), (1 + 2.5 + 4) / 5.0, 1e-6);
  EXPECT_NEAR(f.x(1, column::BarrierFigure), 3.0, 1e-6);
  EXPECT_NEAR(f.x(0, column::Api), std::log1p(1.2), 1e-6);
  EXPECT_NEAR(f.x(0, column::CareerWins), std::log1p(3.0), 1e-12);
  EXPECT_NEAR(f.x(0, column::CareerPlaces), std::log1p(5.0), 1e-12);
  EXPECT_NEAR(f.x(0, column::Stakes), std::log1p(12.0), 1e-12);
  EXPECT_NEAR(f.x(1, column::DesignRating), -(f.x(1, column::FormFigure) + f.x(1, column::WeightTerm) + f.x(1, column::BarrierFigure)), 1e-12);
}

TEST(Features, BlankAndWildTextsGiveFiniteRows) {
  RunnerInputs blank;
  RunnerInputs wild = runner(7, u"9999999999", u"1e400", u"-99999999999999999999");
  wild.api = u"nan";
  wild.win = u"-5";
  wild.stakes = u"$999,999,999,999,999,999,999,999";
  const RaceFeatures f = raceFeatures({blank, wild, runner(3, u"1")});
  ASSERT_EQ(f.x.rows(), 3);
  EXPECT_TRUE(f.x.allFinite());
  EXPECT_EQ(f.x(1, column::CareerWins), 0.0);
}

TEST(Features, NamesReadBack) {
  for (int c = 0; c < kFeatureColumns; ++c) EXPECT_EQ(featureByName(featureName(c)), c);
  EXPECT_FALSE(featureByName("colour"));
}

}  // namespace
}  // namespace placewise
