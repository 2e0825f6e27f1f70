// A results page read into the record's result: dead heats grouped, place
// dividends kept up to the first placing without one, and a page that is
// incomplete or of another race giving nothing.
#include "record/results_fetch.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

RaceResultPage page(int raceNo, std::vector<ResultPlacing> placings, bool complete = true) {
  RaceResultPage p;
  p.raceNo = raceNo;
  p.starters = 9;
  p.placings = std::move(placings);
  p.complete = complete;
  return p;
}

TEST(ResultFromPage, GroupsDeadHeatsAndKeepsDividendsInOrder) {
  struct Case {
    const char* name;
    RaceResultPage page;
    std::optional<RaceResult> expected;
  } cases[] = {
      {"plain", page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {3, 1, {}, 3.0}, {4, 9, {}, {}}}),
       RaceResult{{{4}, {7}, {1}, {9}}, 9, 5.4, {1.9, 2.1, 3.0}}},
      {"dead heat for second", page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {2, 1, {}, 2.5}, {4, 9, {}, {}}}),
       RaceResult{{{4}, {7, 1}, {9}}, 9, 5.4, {1.9, 2.1, 2.5}}},
      {"a gap ends the place dividends", page(3, {{1, 4, {}, 1.9}, {2, 7, {}, {}}, {3, 1, {}, 3.0}}),
       RaceResult{{{4}, {7}, {1}}, 9, std::nullopt, {1.9}}},
      {"another race", page(4, {{1, 4, 5.4, 1.9}}), std::nullopt},
      {"incomplete page", page(3, {{1, 4, 5.4, 1.9}}, false), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resultFromPage(c.page, 3), c.expected) << c.name;
}

}  // namespace
}  // namespace placewise
