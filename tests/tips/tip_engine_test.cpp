// The tip engine: runner figures, ratings, order, Win divisor and the
// texts of the three tip rows.
#include "tips/tip_engine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace placewise {
namespace {

// Every runner gets the same jockey, so only the five given columns differ between rows.
RunnerRow row(const char* no, const char* form, const char* name, const char* weight, const char* barrier) {
  return {ascii(no), ascii(form), ascii(name), u"J Rider", ascii(weight), ascii(barrier)};
}

// Each triple is a tip row's place, number-and-name and Win texts, as computeTips writes them with
// their leading spaces.
std::vector<TipRow> expected(std::initializer_list<std::array<const char*, 3>> rows) {
  std::vector<TipRow> out;
  for (const auto& r : rows) out.push_back({ascii(r[0]), ascii(r[1]), ascii(r[2])});
  return out;
}

// Runner 4 is scratched, runner 3 has a blank form and runner 5 gives its weight as "9", read as
// 57.15 kg.
const std::vector<RunnerRow> kWorkedExample = {
    row("1", "x3211", "Alpha", "58", "7"),
    row("2", "1", "Bravo", "54.5", "2"),
    row("3", "", "Charlie", "56", "1"),
    row("4 scr", "21", "Delta", "57", "3"),
    row("5", "0x9", "Echo", "9", "5"),
};

// Tips list the three lowest ratings in place order with their Win figures; the runners placed
// fourth and fifth are left out.
TEST(TipEngine, WorkedExample) {
  EXPECT_EQ(computeTips(kWorkedExample), expected({{" 1st", " 2.  Bravo", " 51%"},
                                                   {" 2nd", " 1.  Alpha", " 32%"},
                                                   {" 3rd", " 3.  Charlie", " 13%"}}));
}

// The figures fit: weight term = heaviest weight (58) minus the runner's, barrier figure = barrier
// / 3, and rating = form + weight term + barrier figure, so Alpha is 3.8 + 0 + 2.333 = 6.133;
// Charlie's blank form takes the largest figure, 5.5, and the scratched Delta is rated 10000; the
// divisor 9 is the third rating plus one, 8.833, rounded, and Win = (9 − rating) / 9, so Bravo
// gives 51%.
TEST(TipEngine, WorkedExampleBreakdown) {
  struct Expected {
    bool scratched;
    float form, weight, weightTerm, barrier, rating;
    int place;
    std::optional<long long> win;
  } rows[] = {
      {false, 3.8f, 58.0f, 0.0f, 2.333f, 6.133f, 2, 32},      {false, 0.2f, 54.5f, 3.5f, 0.667f, 4.367f, 1, 51},
      {false, 5.5f, 56.0f, 2.0f, 0.333f, 7.833f, 3, 13},      {true, 0.7f, 57.0f, 1.0f, 1.0f, 10000.0f, 5, {}},
      {false, 5.5f, 57.15f, 0.85f, 1.667f, 8.017f, 4, {}},
  };
  RaceBreakdown breakdown;
  // Passing a breakdown must not change the tips.
  EXPECT_EQ(computeTips(kWorkedExample, breakdown), computeTips(kWorkedExample));
  EXPECT_EQ(breakdown.outcome, TipOutcome::Tipped);
  EXPECT_FLOAT_EQ(breakdown.heaviestWeight, 58.0f);
  EXPECT_FLOAT_EQ(breakdown.largestFormFigure, 5.5f);
  EXPECT_EQ(breakdown.winDivisor, 9);
  ASSERT_EQ(breakdown.runners.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r) {
    // Rows are compared by position, so breakdown.runners keeps the order of the input rows,
    // scratched ones included.
    const RunnerRating& got = breakdown.runners[r];
    const Expected& want = rows[r];
    EXPECT_EQ(got.scratched, want.scratched) << "row " << r + 1;
    EXPECT_NEAR(got.formFigure, want.form, 0.001f) << "row " << r + 1;
    EXPECT_NEAR(got.weightKg, want.weight, 0.001f) << "row " << r + 1;
    EXPECT_NEAR(got.weightTerm, want.weightTerm, 0.001f) << "row " << r + 1;
    EXPECT_NEAR(got.barrierFigure, want.barrier, 0.001f) << "row " << r + 1;
    EXPECT_NEAR(got.rating, want.rating, 0.001f) << "row " << r + 1;
    EXPECT_EQ(got.place, want.place) << "row " << r + 1;
    EXPECT_EQ(got.win, want.win) << "row " << r + 1;
  }
}

// Spaces around a form do not count, and a form of six characters gives no figure at all.
TEST(TipEngine, FormFigures) {
  struct Case {
    const char* form;
    float figure;
  } cases[] = {
      {"1", 0.2f},  {"11111", 2.0f}, {"12345", 4.0f}, {"x", 1.4f},     {"0", 2.0f},
      {"7x", 2.9f}, {"0x9", 5.5f},   {"", 0.0f},      {"  1  ", 0.2f}, {" 12345 ", 4.0f},
      {"1 1", 2.1f}, {"\\~", 0.0f}, {" \\~\\~ ", 0.0f}, {"1\\~", 3.3f},
  };
  for (const Case& c : cases) {
    const auto figure = formFigure(ascii(c.form));
    ASSERT_TRUE(figure.has_value()) << c.form;
    EXPECT_FLOAT_EQ(*figure, c.figure) << c.form;
  }
  EXPECT_FALSE(formFigure(u"123456").has_value());
}

// Runners 3 and 4 have not raced: their forms are only non-breaking-space
// marks, so they take the field's largest figure (5.7, runner 6) instead of
// being scored as signs (2.9 for "\~", which would tip runner 3 third).
TEST(TipEngine, UnracedRunnersTakeTheLargestFormFigure) {
  const std::vector<RunnerRow> rows = {
      row("1", "88", "Ann", "58", ""),      row("2", "5", "Bea", "58", ""), row("3", "\\~", "Cat", "58", ""),
      row("4", " \\~\\~ ", "Dot", "58", ""), row("5", "8", "Eve", "58", ""), row("6", "999", "Fay", "58", ""),
  };
  RaceBreakdown breakdown;
  const std::vector<TipRow> tips = computeTips(rows, breakdown);
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[0].horseName, u" 2.  Bea");
  EXPECT_EQ(tips[1].horseName, u" 5.  Eve");
  EXPECT_EQ(tips[2].horseName, u" 1.  Ann");
  // Only the two mark-only forms are flagged blank.
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(breakdown.runners[r].blankForm, r == 2 || r == 3) << r;
  EXPECT_FLOAT_EQ(breakdown.runners[2].formFigure, 5.7f);
  EXPECT_FLOAT_EQ(breakdown.runners[3].formFigure, 5.7f);
}

// Each text's kilograms are checked to within 0.005; an empty weight reads as 0, and trailing text
// such as "kg" is ignored.
TEST(TipEngine, WeightsInKilograms) {
  struct Case {
    const char* weight;
    float kilograms;
  } cases[] = {
      {"9", 57.15f}, {"126", 57.27f}, {"16", 46.18f}, {"20", 20.0f},   {"100", 100.0f},
      {"", 0.0f},    {"54.5kg", 54.5f}, {"9-2", 57.15f}, {"19.9", 126.365f / 2.2f},
  };
  for (const Case& c : cases) EXPECT_NEAR(weightInKilograms(ascii(c.weight)), c.kilograms, 0.005f) << c.weight;
}

// "scr" counts in any letter case and with the number before it, but not when broken by a space.
TEST(TipEngine, ScratchedInAnyLetterCase) {
  struct Case {
    const char* rowText;
    bool scratched;
  } cases[] = {{"4 scr", true}, {"SCR", true}, {"Scr", true}, {"4", false}, {"sc r", false}};
  for (const Case& c : cases) EXPECT_EQ(isScratched(ascii(c.rowText)), c.scratched) << c.rowText;
}

TEST(TipEngine, ScratchedRunnerComesLastWhateverItsForm) {
  const std::vector<RunnerRow> rows = {
      row("1 SCR", "1", "Ace", "60", "1"),
      row("2", "99999", "Bee", "50", "20"),
      row("3", "88888", "Cee", "50", "20"),
  };
  // Rated 10000, Ace is placed last, and in a three-runner field that still makes it the third
  // tip, with Win 0%.
  EXPECT_EQ(computeTips(rows), expected({{" 1st", " 3.  Cee", " 100%"},
                                         {" 2nd", " 2.  Bee", " 100%"},
                                         {" 3rd", " 1.  Ace", " 0%"}}));
}

// As in rankAscending, a tie goes to the later row.
TEST(TipEngine, EqualRatingsTipTheLaterRowFirst) {
  const std::vector<RunnerRow> rows = {
      row("1", "1", "Ann", "55", "3"),
      row("2", "1", "Bea", "55", "3"),
      row("3", "1", "Cat", "55", "3"),
  };
  const auto result = computeTips(rows);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].horseName, u" 3.  Cat");
  EXPECT_EQ(result[1].horseName, u" 2.  Bea");
  EXPECT_EQ(result[2].horseName, u" 1.  Ann");
}

// Ratings 1.0 and 3.0 (weights 60 and 58, form 1.0) ahead of a third
// rating set by the third runner's weight.
std::vector<RunnerRow> fieldWithThirdWeight(const char* weight) {
  // Forms of "5" give 1.0 each and barriers are blank, so the ratings differ only by weight
  // against the heaviest, 60.
  return {row("1", "5", "One", "60", ""), row("2", "5", "Two", "58", ""), row("3", "5", "Three", weight, "")};
}

TEST(TipEngine, WinDivisorRoundsHalvesToEvenAndWinHalvesAwayFromZero) {
  struct Case {
    const char* thirdWeight;  // third rating 7.5 or 6.5: divisor 8 either way
    const char* thirdWin;
  } cases[] = {{"53.5", " 6%"}, {"54.5", " 19%"}};
  for (const Case& c : cases) {
    EXPECT_EQ(computeTips(fieldWithThirdWeight(c.thirdWeight)),
              expected({{" 1st", " 1.  One", " 88%"}, {" 2nd", " 2.  Two", " 63%"}, {" 3rd", " 3.  Three", c.thirdWin}}))
        << c.thirdWeight;
  }
}

// Why there are no tips, and how much of the breakdown was worked out.
TEST(TipEngine, NoTips) {
  // Only the fifth runner's form grows past five characters.
  std::vector<RunnerRow> sixCharacterForm = kWorkedExample;
  sixCharacterForm[4].form = u"0x9x9x";
  struct Case {
    const char* what;
    std::vector<RunnerRow> rows;
    TipOutcome outcome;
    bool placed;
  } cases[] = {
      {"empty list", {}, TipOutcome::NoRunners, false},
      {"one row", {row("1", "1", "A", "58", "1")}, TipOutcome::FewerThanThree, true},
      {"two rows", {row("1", "1", "A", "58", "1"), row("2", "1", "B", "58", "1")}, TipOutcome::FewerThanThree, true},
      {"a six-character form", sixCharacterForm, TipOutcome::FormTooLong, false},
      // Form 0.5 and barrier 32766: 32767.5 rounds to 32768, beyond 16 bits.
      {"divisor overflow",
       {row("1", "11", "A", "", ""), row("2", "11", "B", "", ""), row("3", "11", "C", "", "98298")},
       TipOutcome::NoWinFigure, true},
      {"weight beyond single precision",
       {row("1", "1", "A", std::string(40, '9').c_str(), "1"), row("2", "1", "B", "58", "1"),
        row("3", "1", "C", "58", "1")},
       TipOutcome::NoWinFigure, false},
      {"weight too large to be a number",
       {row("1", "1", "A", std::string(400, '9').c_str(), "1"), row("2", "1", "B", "58", "1"),
        row("3", "1", "C", "58", "1")},
       TipOutcome::NoWinFigure, false},
      {"rating at -2.8", {row("1", "1", "A", "58", "-9"), row("2", "1", "B", "58", "1"), row("3", "1", "C", "58", "1")},
       TipOutcome::NoWinFigure, false},
      {"divisor 0",
       {row("1", "1", "A", "58", "-3"), row("2", "1", "B", "58", "-3"), row("3", "1", "C", "58", "-3")},
       TipOutcome::NoWinFigure, true},
  };
  // In the "divisor 0" case each rating is 0.2 − 1 = −0.8, so −0.8 + 1 = 0.2 rounds to 0, and no
  // Win can be worked out even though places are set.
  for (const Case& c : cases) {
    RaceBreakdown breakdown;
    EXPECT_TRUE(computeTips(c.rows, breakdown).empty()) << c.what;
    EXPECT_EQ(breakdown.outcome, c.outcome) << c.what;
    // Only a too-long form stops before any runner is rated; every other case keeps one rating per
    // row.
    EXPECT_EQ(breakdown.runners.size(), c.outcome == TipOutcome::FormTooLong ? 0u : c.rows.size()) << c.what;
    for (const RunnerRating& r : breakdown.runners) {
      // Whether runners got places is the same for all rows of a case, and no runner ever gets a
      // Win.
      EXPECT_EQ(r.place > 0, c.placed) << c.what;
      EXPECT_FALSE(r.win.has_value()) << c.what;
    }
  }
}

TEST(TipEngine, DivisorAtTheLargest16BitValueStillTips) {
  // Third rating 32765.5: 32766.5 rounds to the even 32766.
  const std::vector<RunnerRow> rows = {row("1", "11", "A", "", ""), row("2", "11", "B", "", ""),
                                       row("3", "11", "C", "", "98295")};
  // A and B, rated 0.5, give (32766 − 0.5) / 32766, which rounds to 100%; C's 0.5 / 32766 rounds
  // to 0%.
  EXPECT_EQ(computeTips(rows), expected({{" 1st", " 2.  B", " 100%"}, {" 2nd", " 1.  A", " 100%"}, {" 3rd", " 3.  C", " 0%"}}));
}

}  // namespace
}  // namespace placewise
