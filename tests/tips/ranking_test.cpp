// Order of rising values with the later position first among equals, and
// the ordinal suffixes of positive, teen and negative numbers.
#include "tips/ranking.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace placewise {
namespace {

// Each expected order lists the values' 1-based positions from smallest value to largest, a later
// position before an earlier one on a tie: in {1, 3, 3, 2} the 1 sits at position 1, the 2 at 4,
// then the 3s at 3 and 2, giving {1, 4, 3, 2}.
TEST(RankAscending, OrdersByRisingValueLaterPositionFirstAmongEquals) {
  struct Case {
    std::vector<float> values;
    std::vector<std::int16_t> order;
  } cases[] = {
      {{1, 3, 3, 2}, {1, 4, 3, 2}},
      {{7, 7, 7, 7}, {4, 3, 2, 1}},
      {{4.5f}, {1}},
      {{5, 5}, {2, 1}},
      {{0, 10000, 0}, {3, 1, 2}},
      {{6.133f, 4.367f, 7.833f, 10000, 8.017f}, {2, 1, 3, 5, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(rankAscending(c.values), c.order) << c.values.size() << " values";
}

TEST(RankAscending, LeavesTheCallersValuesUnchanged) {
  const std::vector<float> values = {2, 1};
  rankAscending(values);
  EXPECT_EQ(values, (std::vector<float>{2, 1}));
}

TEST(RankAscending, ValueAtMinusOneHasNoPositionToPick) {
  const std::vector<float> values = {-1.0f};
  EXPECT_THROW(rankAscending(values), std::out_of_range);
}

// Eleven to thirteen take "th", and so do 111 to 113, while 21, 101 and 32761 go by their last
// digit; zero, negatives and both ends of the 16-bit range take "th".
TEST(OrdinalSuffix, MatchesTheEnglishOrdinals) {
  struct Case {
    std::int16_t n;
    const char16_t* suffix;
  } cases[] = {
      {1, u"st"},   {2, u"nd"},   {3, u"rd"},   {4, u"th"},   {11, u"th"},  {12, u"th"},
      {13, u"th"},  {19, u"th"},  {21, u"st"},  {22, u"nd"},  {23, u"rd"},  {101, u"st"},
      {111, u"th"}, {112, u"th"}, {113, u"th"}, {0, u"th"},   {-1, u"th"},  {-21, u"th"},
      {-32768, u"th"}, {32767, u"th"}, {32761, u"st"},
  };
  for (const Case& c : cases) EXPECT_EQ(ordinalSuffix(c.n), c.suffix) << c.n;
}

}  // namespace
}  // namespace placewise
