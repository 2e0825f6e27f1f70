// The chart axes' round ticks, and the words for a record too small to judge.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "record/chart_axis.hpp"
#include "record/record_guide.hpp"

namespace placewise {
namespace {

// Prints the value with exactly the scale's number of decimals, so two ticks that differ only past
// those decimals give the same label.
std::string tickLabel(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Each case fixes the exact scale, then checks what any scale must keep: no more ticks than asked
// for, both ends inside the range, and no two tick labels alike.
TEST(ChartAxis, RoundTicksThatReadApartAndFit) {
  struct Case {
    const char* name;
    double least, most;
    int mostTicks;
    double finest;
    AxisScale expected;
  } cases[] = {
      {"a count of one race", 1, 1, 8, 1, {0, 2, 1, 0}},
      {"counts never step below one", 0, 3, 10, 1, {0, 3, 1, 0}},
      {"a rate near zero steps in tenths", 0, 0.3, 6, 0.1, {0, 0.3, 0.1, 1}},
      {"nothing at all", 0, 0, 6, 0.01, {-0.01, 0.01, 0.01, 2}},
      {"a loss and a gain", -3.27, 2.5, 8, 0.01, {-4, 3, 1, 0}},
      {"100,000 races on a narrow axis", 1, 100000, 4, 1, {0, 100000, 50000, 0}},
      {"reversed ends", 50, 10, 5, 1, {10, 50, 10, 0}},
  };
  for (const Case& c : cases) {
    const AxisScale got = axisScale(c.least, c.most, c.mostTicks, c.finest);
    EXPECT_NEAR(got.low, c.expected.low, 1e-9) << c.name;
    EXPECT_NEAR(got.high, c.expected.high, 1e-9) << c.name;
    EXPECT_NEAR(got.step, c.expected.step, 1e-9) << c.name;
    EXPECT_EQ(got.decimals, c.expected.decimals) << c.name;
    // The bound is never below two, since a scale has a low and a high tick even when fewer are
    // asked for.
    EXPECT_LE(got.ticks(), std::max(c.mostTicks, 2)) << c.name;
    // Taking the lesser and greater end lets the reversed case, least 50 and most 10, be checked
    // by the same two lines.
    EXPECT_LE(got.low, std::min(c.least, c.most)) << c.name;
    EXPECT_GE(got.high, std::max(c.least, c.most)) << c.name;
    std::set<std::string> labels;
    // The set drops repeated labels, so a step of 0.1 shown with 0 decimals would print 0 and 0.1
    // both as "0" and leave fewer labels than ticks.
    for (int i = 0; i < got.ticks(); ++i) labels.insert(tickLabel(got.low + i * got.step, got.decimals));
    EXPECT_EQ(static_cast<int>(labels.size()), got.ticks()) << c.name;
  }
}

// countOf picks the singular word only for exactly 1, so 0 takes the plural.
TEST(RecordGuide, CountsAndNextSteps) {
  EXPECT_EQ(countOf(1, "race", "races"), "1 race");
  EXPECT_EQ(countOf(0, "race", "races"), "0 races");
  EXPECT_EQ(countOf(12, "race", "races"), "12 races");
  struct Case {
    RecordExtent extent;
    const char* starts;  // empty: nothing to say
  } cases[] = {
      {{0, 0, 0}, "The record is empty"},
      {{5, 0, 0}, "No recorded race in this period"},
      {{5, 1, 0}, "No results yet for 1 race:"},
      {{5, 5, 1}, "Only 1 race has a result so far"},
      {{50, 40, kFewRacesWithResults - 1}, "Only 19 races have a result so far"},
      {{50, 40, kFewRacesWithResults}, ""},
  };
  for (const Case& c : cases) {
    const std::string step = nextStep(c.extent);
    // Only the opening of the advice is compared, as far as the expected start goes; for an empty
    // start that compares nothing, so the next line checks that the advice itself is empty.
    EXPECT_EQ(step.substr(0, std::string(c.starts).size()), c.starts) << step;
    EXPECT_EQ(step.empty(), std::string(c.starts).empty()) << step;
  }
  EXPECT_NE(nextStep({0, 0, 0}).find("View some races, then Fetch results"), std::string::npos);
}

}  // namespace
}  // namespace placewise
