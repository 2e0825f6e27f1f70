// The report's statistics on published worked values and on small cases
// worked out by hand.
#include "record/report_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "record/report.hpp"

namespace placewise {
namespace {

// Newcombe (1998), "Two-sided confidence intervals for the single
// proportion", Table I, the score method; and no trials at all.
TEST(ReportStatistics, WilsonIntervalOnPublishedExamples) {
  struct Case {
    int hits, trials;
    double low, high;
  } cases[] = {
      {81, 263, 0.2553, 0.3662}, {15, 148, 0.0624, 0.1605}, {0, 20, 0.0, 0.1611},
      {1, 29, 0.0061, 0.1718},   {0, 0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    const Interval interval = wilsonInterval(c.hits, c.trials);
    EXPECT_NEAR(interval.low, c.low, 5e-5) << c.hits << "/" << c.trials;
    EXPECT_NEAR(interval.high, c.high, 5e-5) << c.hits << "/" << c.trials;
  }
}

// Four or more heads in five tosses: (5 + 1) / 32. Three or more of four at
// a third: 4 * (1/3)^3 * (2/3) + (1/3)^4 = 1/9.
TEST(ReportStatistics, ExactBinomialTail) {
  struct Case {
    int hits, trials;
    double chance, tail;
  } cases[] = {
      {4, 5, 0.5, 6.0 / 32}, {3, 4, 1.0 / 3, 1.0 / 9}, {0, 5, 0.3, 1.0}, {6, 5, 0.5, 0.0},
      {1, 3, 0.0, 0.0},      {3, 3, 1.0, 1.0},         {0, 0, 0.5, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(binomialUpperTail(c.hits, c.trials, c.chance), c.tail, 1e-14) << c.hits << " of " << c.trials;
}

// Two races at 0.5 and 0.8: both hit with 0.4, at least one with 1 - 0.5 *
// 0.2 = 0.9.
TEST(ReportStatistics, PoissonBinomialTailByHand) {
  ChanceCounts counts;
  counts.add(0.5);
  counts.add(0.8);
  EXPECT_DOUBLE_EQ(counts.mean(), 0.65);
  const double tails[] = {1.0, 0.9, 0.4, 0.0};
  for (int hits = 0; hits <= 3; ++hits) EXPECT_NEAR(counts.upperTail(hits), tails[hits], 1e-14) << hits;
  // Three even chances: at half a turn the characteristic function is 0.
  ChanceCounts even;
  for (int k = 0; k < 3; ++k) even.add(0.5);
  EXPECT_NEAR(even.upperTail(2), 0.5, 1e-14);
  EXPECT_EQ(ChanceCounts().upperTail(1), 0.0);
  EXPECT_EQ(ChanceCounts().mean(), 0.0);
}

// Many races at three chances against the tail worked out race by race,
// from the body of the distribution to far beyond it.
TEST(ReportStatistics, PoissonBinomialTailAgainstRaceByRace) {
  ChanceCounts counts;
  std::vector<double> distribution = {1.0};
  const double chances[] = {0.75, 0.5, 0.6};
  for (int race = 0; race < 600; ++race) {
    const double chance = chances[race % 3];
    counts.add(chance);
    std::vector<double> next(distribution.size() + 1, 0.0);
    for (std::size_t k = 0; k < distribution.size(); ++k) {
      next[k] += distribution[k] * (1 - chance);
      next[k + 1] += distribution[k] * chance;
    }
    distribution = next;
  }
  for (int hits : {1, 300, 370, 380, 390, 400, 450, 600}) {
    double tail = 0.0;
    for (std::size_t k = distribution.size(); k-- > static_cast<std::size_t>(hits);) tail += distribution[k];
    EXPECT_NEAR(counts.upperTail(hits), tail, 1e-12) << hits;
  }
}

TEST(ReportStatistics, ExpectedLongestLosingRun) {
  struct Case {
    int trials;
    double strikeRate, run;
  } cases[] = {
      {1000, 0.7, 5.7375},  // ln(1000) / -ln(0.3)
      {0, 0.5, 0.0}, {1, 0.5, 0.0}, {10, 0.0, 10.0}, {10, 1.0, 0.0}, {2, 0.01, 2.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(expectedLongestLosingRun(c.trials, c.strikeRate), c.run, 5e-5) << c.trials << " at " << c.strikeRate;
}

// The drawdown runs from the highest the profit stood, 0 before the first
// race included.
TEST(ReportStatistics, LargestDrawdownOfTheCumulativeProfit) {
  struct Case {
    std::vector<double> profits;  // each race's, staking 2 units
    double peak, drawdown;
  } cases[] = {
      {{}, 0.0, 0.0},
      {{1.0, -3.0, 2.0, -4.0, 1.0}, 1.0, 5.0},  // 1, -2, 0, -4, -3
      {{-1.0, -1.0, 5.0}, 3.0, 2.0},            // -1, -2, 3
      {{0.5, 0.5}, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    Stakes stakes;
    for (double profit : c.profits) stakes.addRace(2.0, 2.0 + profit);
    EXPECT_NEAR(stakes.peakProfit, c.peak, 1e-12);
    EXPECT_NEAR(stakes.largestDrawdown, c.drawdown, 1e-12);
    EXPECT_EQ(stakes.races, static_cast<int>(c.profits.size()));
  }
}

}  // namespace
}  // namespace placewise
