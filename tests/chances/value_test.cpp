// The value calculator: edges worked by hand, the Kelly stake capped and
// zero without an edge, the each-way fraction, and prices refused.
#include <gtest/gtest.h>

#include "chances/value.hpp"

namespace placewise {
namespace {

TEST(Value, EdgesAndStakes) {
  // Win 0.25 at 5.00: edge 0.25; Kelly 0.25/4 = 0.0625, a quarter 0.015625.
  const auto v = betValue(0.25, 0.6, 5.0, std::nullopt, 0.25);
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(v->win.edge, 0.25);
  EXPECT_DOUBLE_EQ(v->win.stake, 0.015625);
  EXPECT_DOUBLE_EQ(v->placePrice, 2.0);  // a quarter of the odds: 1 + 4/4
  EXPECT_DOUBLE_EQ(v->place.edge, 0.2);
  // Each way: (0.25 x 7 + 0.35 x 2) / 2 - 1.
  EXPECT_NEAR(v->eachWay.edge, (0.25 * 7 + 0.35 * 2) / 2 - 1, 1e-12);
  EXPECT_GT(v->eachWay.stake, 0.0);
  EXPECT_LE(v->eachWay.stake, kLargestStake);
}

TEST(Value, NoEdgeNoStakeAndTheCap) {
  const auto poor = betValue(0.1, 0.3, 5.0, 2.0, 0.25);
  ASSERT_TRUE(poor);
  EXPECT_LT(poor->win.edge, 0.0);
  EXPECT_EQ(poor->win.stake, 0.0);
  EXPECT_EQ(poor->eachWay.stake, 0.0);
  const auto huge = betValue(0.9, 1.0, 10.0, std::nullopt, 0.2);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->win.stake, kLargestStake);
  EXPECT_DOUBLE_EQ(huge->placePrice, 2.8);
}

TEST(Value, RefusesWhatIsNotAChanceOrAPrice) {
  EXPECT_FALSE(betValue(0.2, 0.5, 1.0, std::nullopt, 0.25));
  EXPECT_FALSE(betValue(0.2, 0.5, 0.0 / 0.0, std::nullopt, 0.25));
  EXPECT_FALSE(betValue(1.5, 0.5, 3.0, std::nullopt, 0.25));
  EXPECT_FALSE(betValue(0.2, 0.5, 3.0, 0.9, 0.25));
}

}  // namespace
}  // namespace placewise
