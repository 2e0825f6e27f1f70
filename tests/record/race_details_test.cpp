// What the record window says of a recorded race, the result a person types,
// and the table of races as a CSV file.
#include "record/race_details.hpp"

#include <gtest/gtest.h>

#include "record/race_table.hpp"
#include "record/results_csv.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise {
namespace {

using testing::shownRace;

// Shown once, then again after its first tip was scratched, then its result
// kept: the first-shown tips and the latest both said, and the finish.
TEST(RaceDetails, FirstAndLatestTipsAndTheResult) {
  testing::TemporaryFolder folder("placewise_race_details_test");
  RecordStore store(folder.path() / "record.sqlite");
  const ShownRace first = shownRace("2026-12-01", 3);
  const long long id = store.recordRace(first);
  const int firstTip = store.raceLines({})[0].tips[0];
  EXPECT_EQ(recordedRaceText(*store.race(id)).latestTips, "");

  store.recordRace(shownRace("2026-12-01", 3, {firstTip}));
  const int placed = firstTip == 1 ? 2 : 1;
  store.addResult(id, {{{placed}, {3, 5}}, 7, {4.2}, {1.6, 1.2, 1.5}});
  const RecordedRaceText text = recordedRaceText(*store.race(id));
  EXPECT_EQ(text.title, "2026-12-01  Rosehill  Race 3  13:05  ROSEHILL  1400m");
  EXPECT_EQ(text.firstTips, tipsLine(first.report.tips));
  EXPECT_NE(text.latestTips, "");
  EXPECT_NE(text.latestTips, text.firstTips);
  EXPECT_EQ(text.result, std::to_string(placed) + " 3=5 of 7 starters; win 4.2; place 1.6 1.2 1.5");
  EXPECT_EQ(tipsLine({{u" 1st", u" 4.  Swift Lad", u" 31%"}}), "1st 4. Swift Lad 31%");
  EXPECT_EQ(resultLine(std::nullopt), "no result yet");
}

// A result typed by hand is read by the same code as a CSV row.
TEST(RaceDetails, TypedResults) {
  struct Case {
    ResultFields fields;
    std::optional<RaceResult> result;
    const char* reason;
  } cases[] = {
      {{"4 7 1 9", "12", "", ""}, RaceResult{{{4}, {7}, {1}, {9}}, 12, {}, {}}, ""},
      {{" 4 7=1 ", " 9 ", "3.5", "1.4 2 2.1"}, RaceResult{{{4}, {7, 1}}, 9, {3.5}, {1.4, 2.0, 2.1}}, ""},
      {{"", "9", "", ""}, std::nullopt, "no placings"},
      {{"4 7 x", "9", "", ""}, std::nullopt, "\"x\" is not a runner number"},
      {{"4 7", "nine", "", ""}, std::nullopt, "starters \"nine\""},
      {{"4 7", "9", "$3", ""}, std::nullopt, "win dividend \"$3\" is not a number"},
      {{"4 7", "9", "", "1.4,2"}, std::nullopt, "place dividends"},
      {{"1=5 7", "8", "5.5 3.9", "1.9 1.55 1.8"}, RaceResult{{{1, 5}, {7}}, 8, {5.5, 3.9}, {1.9, 1.55, 1.8}}, ""},
      {{"4 7", "9", "nan", ""}, std::nullopt, "win dividend \"nan\" is not a number"},
      {{"4 7", "9", "", "1.5 inf"}, std::nullopt, "place dividends \"1.5 inf\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(resultOfFields(c.fields, error), c.result) << c.fields.placings;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.fields.placings << ": " << error;
  }
}

// Texts from pages that a spreadsheet would run as formulas stay text.
TEST(RaceDetails, RacesCsvGuardsFormulaCells) {
  RaceLine race;
  race.date = "2026-12-01";
  race.meetingName = "=HYPERLINK(\"http://x\",\"Rosehill\")";
  race.raceNo = 2;
  race.trackName = "@SUM(A1)";
  race.metres = 1400;
  race.tips = {4, 7, 1};
  race.tipNames = {"-Dash", "Plain", "+Plus"};
  race.result = RaceResult{{{4}, {1}, {7}}, 8, {}, {}};
  EXPECT_EQ(racesCsv({race}, {}),
            "date,meeting,race,track,metres,tip 1,tip 2,tip 3,finish,starters,tip 1 placed,tip 2 placed,"
            "tip 3 placed\r\n"
            "2026-12-01,\"'=HYPERLINK(\"\"http://x\"\",\"\"Rosehill\"\")\",2,'@SUM(A1),1400,4 -Dash,7 Plain,1 +Plus,"
            "4 1 7,8,yes,yes,yes\r\n");
}

}  // namespace
}  // namespace placewise
