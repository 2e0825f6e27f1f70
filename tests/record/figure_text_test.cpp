// The one way the record's figures are written, as a table of cases: the
// rounding (half away from zero, on the exact share for a strike rate) and
// what a figure without a basis reads.
#include "record/figure_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace placewise {
namespace {

Rate rate(int hits, int chances, int longestLosingRun = 0) {
  Rate r;
  r.hits = hits;
  r.chances = chances;
  r.longestLosingRun = longestLosingRun;
  return r;
}

TEST(FigureText, OneWayForEveryFigure) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::function<std::string()> text;
    const char* expected;
  } cases[] = {
      {[] { return shareText(5, 16); }, "31.3%"},  // 31.25 rounds away from zero
      {[] { return shareText(1, 16); }, "6.3%"},   // 6.25
      {[] { return shareText(2, 3); }, "66.7%"},
      {[] { return shareText(1, 2000); }, "0.1%"},  // 0.05
      {[] { return shareText(1, 2001); }, "0.0%"},
      {[] { return shareText(5, 5); }, "100.0%"},
      {[] { return shareText(0, 0); }, "-"},
      {[] { return rateText(rate(5, 16)); }, "31.3% (5/16)"},
      {[] { return rateText(rate(0, 0)); }, "- (0/0)"},
      {[] { return fixedText(2.5, 0); }, "3"},
      {[] { return fixedText(-2.5, 0); }, "-3"},
      {[] { return fixedText(0.125, 2); }, "0.13"},
      {[] { return fixedText(-0.004, 2); }, "0.00"},  // no "-0.00"
      {[] { return fixedText(1e20, 2); }, "100000000000000000000.00"},
      {[&] { return fixedText(nan, 2); }, "-"},
      {[&] { return fixedText(-inf, 2); }, "-"},
      {[] { return percentText(0.3088095); }, "30.9%"},
      {[] { return unitsText(-1.3); }, "-1.30"},
      {[] { return ratioText(1.2953); }, "1.30"},
      {[] { return pValueText(0.4898302); }, "0.490"},
      {[] { return pValueText(0.00099); }, "<0.001"},
      {[] { return pValueText(1.0); }, "1.000"},
      {[&] { return pValueText(nan); }, "-"},
      {[] { return intervalText(rate(81, 263)); }, "25.5-36.6%"},
      {[] { return intervalText(rate(0, 0)); }, "-"},
      {[] { return losingRunText(rate(700, 1000, 6)); }, "6 (5.7 expected)"},
      {[] { return losingRunText(rate(0, 0)); }, "0 (0.0 expected)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected);
}

}  // namespace
}  // namespace placewise
