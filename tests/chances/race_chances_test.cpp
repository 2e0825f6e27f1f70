// Softmax, Harville's place chances (worked by hand and against every
// finishing order written out), rated prices and the Wilson interval.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "chances/race_chances.hpp"
#include "chances/walk_forward.hpp"

namespace placewise {
namespace {

// Each case checks that the chances add to one and do not change when the same constant is added
// to every score. The third case has scores near 800 and -900, whose exponentials would overflow
// or underflow a double if taken as they stand, so its finite result shows the scores are handled
// relative to one another.
TEST(Softmax, SumsToOneAndIgnoresAShiftOfEveryScore) {
  const std::vector<Eigen::VectorXd> cases = {
      Eigen::Vector3d(0.0, 0.0, 0.0), Eigen::Vector3d(1.0, -2.0, 0.5), Eigen::Vector4d(800.0, 799.0, -900.0, 0.0),
      Eigen::VectorXd::Constant(24, -3.0)};
  for (const Eigen::VectorXd& scores : cases) {
    const Eigen::VectorXd p = softmax(scores);
    EXPECT_TRUE(p.allFinite());
    EXPECT_NEAR(p.sum(), 1.0, 1e-12);
    const Eigen::VectorXd shifted = softmax((scores.array() + 123.4).matrix());
    EXPECT_LT((p - shifted).cwiseAbs().maxCoeff(), 1e-12);
  }
  // Worked number: scores log 3 and 0 give weights 3 and 1, so the first runner's chance is 3 / (3
  // + 1) = 0.75.
  EXPECT_NEAR(softmax(Eigen::Vector2d(std::log(3.0), 0.0))(0), 0.75, 1e-12);
}

// Every finishing order of the first `places` runners written out, each
// next place drawn from those left in proportion to win^exponent.
std::vector<double> byEveryOrder(const std::vector<double>& win, int places, const PlaceExponents& e) {
  // First place always uses exponent 1, and a fourth place reuses the third-place exponent, so the
  // walk can serve at most four places paid.
  const std::vector<double> exponent = {1.0, e.second, e.third, e.third};
  std::vector<double> chance(win.size(), 0.0);
  std::vector<int> order;
  // Depth-first walk over partial finishing orders: `order` holds the runners already placed, and
  // `probability` is the chance of that exact prefix. Each runner not yet placed takes the next
  // place with its share of win^x among those left. That share is credited to its place chance,
  // and the walk goes one place deeper before the runner is popped so the next can be tried.
  const auto walk = [&](auto&& self, double probability) -> void {
    // Stops once `places` runners are placed, so chance[i] ends as the sum over every prefix in
    // which runner i finished within the places paid.
    if (static_cast<int>(order.size()) == places) return;
    const double x = exponent[order.size()];
    double rest = 0.0;
    for (std::size_t i = 0; i < win.size(); ++i)
      if (std::find(order.begin(), order.end(), static_cast<int>(i)) == order.end()) rest += std::pow(win[i], x);
    for (std::size_t i = 0; i < win.size(); ++i) {
      if (std::find(order.begin(), order.end(), static_cast<int>(i)) != order.end()) continue;
      const double next = probability * std::pow(win[i], x) / rest;
      chance[i] += next;
      order.push_back(static_cast<int>(i));
      self(self, next);
      order.pop_back();
    }
  };
  // The lambda is passed to itself so it can recurse; the empty prefix has probability 1.
  walk(walk, 1.0);
  return chance;
}

TEST(PlaceChances, HarvilleOnThreeRunnersByHand) {
  // 0.5, 0.3, 0.2: A second after B 0.3 x 0.5/0.7, after C 0.2 x 0.5/0.8.
  const std::vector<double> win = {0.5, 0.3, 0.2};
  // Exponents {1.0, 1.0} make second place plain Harville: each runner left takes it in proportion
  // to its unmodified win chance.
  const std::vector<double> place = placeChances(win, 2, {1.0, 1.0});
  // Worked: 0.5 + 0.15/0.7 + 0.1/0.8 = 0.5 + 0.2143 + 0.125 ≈ 0.8393.
  EXPECT_NEAR(place[0], 0.5 + 0.3 * 0.5 / 0.7 + 0.2 * 0.5 / 0.8, 1e-12);
  EXPECT_NEAR(place[1], 0.3 + 0.5 * 0.3 / 0.5 + 0.2 * 0.3 / 0.8, 1e-12);
  EXPECT_NEAR(place[2], 0.2 + 0.5 * 0.2 / 0.5 + 0.3 * 0.2 / 0.7, 1e-12);
}

TEST(PlaceChances, MatchEveryOrderWrittenOutAndSumToThePlacesPaid) {
  struct Case {
    std::vector<double> win;
    int places;
  };
  // The last case puts 0.97 on one runner and tiny chances on the rest, testing accuracy when
  // nearly all weight sits on a single runner.
  const std::vector<Case> cases = {
      {{0.5, 0.3, 0.2}, 1},
      {{0.4, 0.25, 0.15, 0.1, 0.1}, 2},
      {{0.3, 0.2, 0.15, 0.1, 0.1, 0.08, 0.05, 0.02}, 3},
      {{0.3, 0.2, 0.15, 0.1, 0.1, 0.08, 0.05, 0.02}, 4},
      {{0.97, 0.01, 0.01, 0.00998, 1e-5, 1e-5}, 3},
  };
  for (const Case& c : cases) {
    // Called without exponents, placeChances is expected to match the walk run with a default
    // PlaceExponents.
    const std::vector<double> place = placeChances(c.win, c.places);
    const std::vector<double> expected = byEveryOrder(c.win, c.places, {});
    for (std::size_t i = 0; i < place.size(); ++i) EXPECT_NEAR(place[i], expected[i], 1e-9) << c.places << " " << i;
    // With p places paid and at least p runners, exactly p runners place in every order, so the
    // chances must add to p.
    EXPECT_NEAR(std::accumulate(place.begin(), place.end(), 0.0), c.places, 1e-9);
  }
}

TEST(PlaceChances, LargeFieldsSumToThePlacesPaidAndSmallOnesAllPlace) {
  std::vector<double> win(24);
  // Win chances fall geometrically, each about 0.819 of the one before, and are then scaled to add
  // to one.
  for (std::size_t i = 0; i < win.size(); ++i) win[i] = std::exp(-0.2 * static_cast<double>(i));
  const double total = std::accumulate(win.begin(), win.end(), 0.0);
  for (double& p : win) p /= total;
  for (int places = 1; places <= 4; ++places) {
    const std::vector<double> place = placeChances(win, places);
    EXPECT_NEAR(std::accumulate(place.begin(), place.end(), 0.0), places, 1e-9);
  }
  // When the places paid equal the field, every runner places for certain, so each gets 1 whatever
  // its win chance.
  EXPECT_EQ(placeChances(std::vector<double>{0.6, 0.4}, 2), (std::vector<double>{1.0, 1.0}));
  EXPECT_TRUE(placeChances(std::vector<double>{}, 3).empty());
  // One certain winner and four runners at zero: the three later places must still be shared among
  // runners of zero chance, keeping the total at 4.
  const std::vector<double> sure = placeChances(std::vector<double>{1.0, 0.0, 0.0, 0.0, 0.0}, 4);
  EXPECT_NEAR(std::accumulate(sure.begin(), sure.end(), 0.0), 4.0, 1e-9);
  EXPECT_NEAR(sure[0], 1.0, 1e-9);
}

TEST(RatedPrice, IsOneOverTheChanceAndZeroWithoutOne) {
  EXPECT_DOUBLE_EQ(ratedPrice(0.25), 4.0);
  // A chance of zero or NaN gives 0, not an infinite or NaN price.
  EXPECT_EQ(ratedPrice(0.0), 0.0);
  EXPECT_EQ(ratedPrice(std::nan("")), 0.0);
}

TEST(Wilson, PublishedWorkedValues) {
  // 81 of 263 at 95 %: 0.2553 to 0.3662 (Wilson, 1927, as tabulated by Newcombe 1998).
  const auto [low, high] = wilsonInterval(81, 263);
  EXPECT_NEAR(low, 0.2553, 5e-4);
  EXPECT_NEAR(high, 0.3662, 5e-4);
  // With no trials the interval is (0, 0) rather than the result of a division by zero.
  EXPECT_EQ(wilsonInterval(0, 0), std::make_pair(0.0, 0.0));
  // None of ten still gives an upper bound near 0.2775, not the zero that 0/10 alone suggests.
  EXPECT_NEAR(wilsonInterval(0, 10).second, 0.2775, 5e-4);
}

}  // namespace
}  // namespace placewise
