// A results page read into the result of the race it was fetched for: dead
// heats grouped, each winner's own win dividend, the first four places of a
// longer order, place dividends up to the first placing without one, and a
// page of another race, meeting or day, or an incomplete one, giving none.
#include "record/result_page.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

RaceResultPage page(int raceNo, std::vector<ResultPlacing> placings, bool complete = true) {
  RaceResultPage p;
  p.meetingName = u"Sunshine Coast";
  p.dateText = u"Sunday 4 October 2026";
  p.raceNo = raceNo;
  p.starters = 9;
  p.placings = std::move(placings);
  p.complete = complete;
  return p;
}

RaceResultPage withHeader(RaceResultPage p, const char16_t* meeting, const char16_t* date) {
  p.meetingName = meeting;
  p.dateText = date;
  return p;
}

TEST(ResultFromPage, KeepsWhatThePageGivesForItsRace) {
  const RaceWithoutResult race{1, "2026-10-04", u"m073027", u"Sunshine Coast", 3, ""};
  const RaceResultPage plain = page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {3, 1, {}, 3.0}, {4, 9, {}, {}}});
  struct Case {
    const char* name;
    RaceResultPage page;
    std::optional<RaceResult> expected;
    const char* problem;
  } cases[] = {
      {"plain", plain, RaceResult{{{4}, {7}, {1}, {9}}, 9, {5.4}, {1.9, 2.1, 3.0}}, ""},
      {"dead heat for second", page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {2, 1, {}, 2.5}, {4, 9, {}, {}}}),
       RaceResult{{{4}, {7, 1}, {9}}, 9, {5.4}, {1.9, 2.1, 2.5}}, ""},
      {"dead heat for the win, each its own dividend",
       page(3, {{1, 1, 5.5, 1.9}, {1, 5, 3.9, 1.55}, {3, 7, {}, 1.8}, {4, 2, {}, {}}}),
       RaceResult{{{1, 5}, {7}, {2}}, 9, {5.5, 3.9}, {1.9, 1.55, 1.8}}, ""},
      {"a full finishing order keeps four places",
       page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {3, 1, {}, 3.0}, {4, 9, {}, {}}, {5, 2, {}, {}}, {6, 3, {}, {}},
                {7, 5, {}, {}}, {8, 6, {}, {}}}),
       RaceResult{{{4}, {7}, {1}, {9}}, 9, {5.4}, {1.9, 2.1, 3.0}}, ""},
      {"a dead heat for fourth stays whole",
       page(3, {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {3, 1, {}, 3.0}, {4, 9, {}, {}}, {4, 2, {}, {}}, {6, 3, {}, {}}}),
       RaceResult{{{4}, {7}, {1}, {9, 2}}, 9, {5.4}, {1.9, 2.1, 3.0}}, ""},
      {"a gap ends the place dividends", page(3, {{1, 4, {}, 1.9}, {2, 7, {}, {}}, {3, 1, {}, 3.0}}),
       RaceResult{{{4}, {7}, {1}}, 9, {}, {1.9}}, ""},
      {"a name in other letters", withHeader(plain, u"SUNSHINE COAST ", u"4 October 2026"),
       RaceResult{{{4}, {7}, {1}, {9}}, 9, {5.4}, {1.9, 2.1, 3.0}}, ""},
      {"another race", page(4, {{1, 4, 5.4, 1.9}}), std::nullopt, "race 4"},
      {"another meeting", withHeader(plain, u"Randwick", u"Sunday 4 October 2026"), std::nullopt, "another meeting"},
      {"another day", withHeader(plain, u"Sunshine Coast", u"Saturday 3 October 2026"), std::nullopt, "2026-10-03"},
      {"incomplete page", page(3, {{1, 4, 5.4, 1.9}}, false), std::nullopt, "no complete result"},
  };
  for (const Case& c : cases) {
    const PageResult got = resultFromPage(c.page, race);
    EXPECT_EQ(got.result, c.expected) << c.name;
    EXPECT_NE(got.problem.find(c.problem), std::string::npos) << c.name << ": " << got.problem;
  }
}

}  // namespace
}  // namespace placewise
