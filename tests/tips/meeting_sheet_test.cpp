// The meeting sheet's rows and its two exports: tab-separated text and CSV.
#include "tips/meeting_sheet.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "tips/table_cells.hpp"

namespace placewise {
namespace {

// Number, form, weight and barrier go through ascii, while name and jockey go through fromUtf8, so
// only those two cells may carry letters such as the "ä" in "Brävo".
RunnerRow row(const char* no, const char* form, const char* name, const char* jockey, const char* weight,
              const char* barrier) {
  return {ascii(no), ascii(form), fromUtf8(name), fromUtf8(jockey), ascii(weight), ascii(barrier)};
}

SheetRace readRace(const char* raceNo, std::vector<RunnerRow> runners) {
  SheetRace race;
  race.listing = {u"m12", ascii(raceNo), u"12:30", u"RANDWICK ", u"1200m"};
  race.address = "http://h/r" + std::string(raceNo);
  race.state = SheetRaceState::Done;
  race.report.runners = std::move(runners);
  // This must come after the move, because it reads race.report.runners; the breakdown it is given
  // supplies the figure columns the CSV test expects.
  race.report.tips = computeTips(race.report.runners, race.report.breakdown);
  // This stays empty for race 1, which has three runners and a blank Error cell. For race 3 it is
  // "fewer than three runners": only two rows, one of them scratched.
  race.error = noTipsReason(race.report);
  return race;
}

// A race of three (one named with a comma and quotation marks, one jockey
// with a line break and an escape character), a race whose page failed, and
// a race of two runners, one of them scratched.
MeetingSheet smallSheet() {
  // The failed race has no report at all, only an error, so each export writes just its listing
  // and that error.
  SheetRace failed;
  failed.listing = {u"m12", u"2", u"13:05", u"RANDWICK ", u"1400m"};
  failed.address = "http://h/r2";
  failed.state = SheetRaceState::Done;
  failed.error = "service answered 404";
  return {u"03/10/2006",
          {{u"m12",
            u"RANDWICK (NSW)",
            {readRace("1", {row("1", "x3211", "SAY \"WHEN\", NOW", "J Smith", "58", "7"),
                            row("2", "1", "Brävo", "K\nLee\x1b", "54.5", "2"), row("3", "", "Charlie", "M", "56", "4")}),
             failed, readRace("3", {row("1", "1", "A", "J", "58", "1"), row("2 scr", "1", "B", "J", "58", "1")})}}}};
}

// Rating is Form Figure plus Weight Term plus Barrier Figure: 0.2 + 3.5 + 0.6666667 = 4.366667 for
// Brävo. Place ranks the lowest rating first, so Brävo is 1st, then 6.133333 and 7.133333. The
// scratched runner rates 10000. Race 3 has no tips, so its Tip and Win % cells stay empty.
TEST(MeetingSheet, CsvHasOneQuotedRowPerRunnerWithItsBreakdownAndTip) {
  const std::string header =
      "Date,Meeting,Meeting Name,Race #.,Time,Track Name,Length,Address,Error,Row,#.,Form,Horse Name,Jockey,"
      "Weight,Barrier,Scratched,Form Figure,Weight (kg),Weight Term,Barrier Figure,Rating,Place,Tip,Win %\r\n";
  EXPECT_EQ(sheetCsv(smallSheet()),
            header +
                "03/10/2006,m12,RANDWICK (NSW),1,12:30,RANDWICK ,1200m,http://h/r1,,1,1,x3211,\"SAY \"\"WHEN\"\", NOW\","
                "J Smith,58,7,no,3.8,58,0,2.3333333,6.133333,2,2nd,23\r\n"
                "03/10/2006,m12,RANDWICK (NSW),1,12:30,RANDWICK ,1200m,http://h/r1,,2,2,1,Brävo,K Lee\\x1B,"
                "54.5,2,no,0.2,54.5,3.5,0.6666667,4.366667,1,1st,45\r\n"
                "03/10/2006,m12,RANDWICK (NSW),1,12:30,RANDWICK ,1200m,http://h/r1,,3,3,,Charlie,M,56,4,no,3.8,56,2,"
                "1.3333334,7.133333,3,3rd,11\r\n"
                "03/10/2006,m12,RANDWICK (NSW),2,13:05,RANDWICK ,1400m,http://h/r2,service answered 404\r\n"
                "03/10/2006,m12,RANDWICK (NSW),3,12:30,RANDWICK ,1200m,http://h/r3,fewer than three runners,1,1,1,A,J,"
                "58,1,no,0.2,58,0,0.33333334,0.53333336,1,,\r\n"
                "03/10/2006,m12,RANDWICK (NSW),3,12:30,RANDWICK ,1200m,http://h/r3,fewer than three runners,2,2 scr,1,B,"
                "J,58,1,yes,0.2,58,0,0.33333334,10000,2,,\r\n");
}

// Extra columns follow the sheet's own on every row: the runner rows the
// caller gives cells for, empty on the others and on a race's reason row.
TEST(MeetingSheet, CsvCarriesExtraColumnsAfterItsOwn) {
  const ExtraCsvColumns extra{{"Chance", "Price"}, [](const RaceReport& race) {
                                std::vector<std::vector<std::string>> cells;
                                // Cells are given per runner row. The second row has one cell, so
                                // its Price is empty, and the third row gets none.
                                if (race.runners.size() == 3) cells = {{"0.5", "2.00"}, {"0.25, about"}};
                                return cells;
                              }};
  // With extras present, the failed race's reason row is padded with empty cells to the full
  // width, unlike its unpadded row in the plain CSV.
  const char* const ends[] = {"Win %,Chance,Price", ",23,0.5,2.00", ",45,\"0.25, about\",", ",11,,",
                              "service answered 404,,,,,,,,,,,,,,,,,,", ",1,,,,", ",10000,2,,,,"};
  std::istringstream csv(sheetCsv(smallSheet(), extra));
  std::size_t n = 0;
  // getline splits at "\n" only, so every line keeps the "\r" of its CRLF ending.
  for (std::string line; std::getline(csv, line); ++n) {
    // Stops before ends is indexed past its last entry when the CSV has too many lines.
    ASSERT_LT(n, std::size(ends));
    EXPECT_TRUE(line.ends_with(std::string(ends[n]) + "\r")) << line;
  }
  EXPECT_EQ(n, std::size(ends));
}

// The tips are listed by place, so runner 2 comes first. A race with no tips shows its reason or
// "waiting" in the first tip column, followed by five empty cells.
TEST(MeetingSheet, TextHasOneRowPerRaceWithItsTipsOrItsReason) {
  MeetingSheet sheet = smallSheet();
  SheetRace waiting;
  // The state is left unset, and the race shows as "waiting". The escape and BEL characters in its
  // track name come out as \x1B and \x07.
  waiting.listing = {u"m12", u"4", u"14:00", u"RANDWICK\x1b]0;x\a ", u"1600m"};
  sheet.meetings[0].races.push_back(waiting);
  EXPECT_EQ(sheetText(sheet),
            "Date\t03/10/2006\n"
            "\n"
            "Meeting\tm12\tRANDWICK (NSW)\n"
            "Race #.\tTime\tTrack Name\tLength\t1st\tWin\t2nd\tWin\t3rd\tWin\n"
            "1\t12:30\tRANDWICK \t1200m\t2.  Brävo\t45%\t1.  SAY \"WHEN\", NOW\t23%\t3.  Charlie\t11%\n"
            "2\t13:05\tRANDWICK \t1400m\tservice answered 404\t\t\t\t\t\n"
            "3\t12:30\tRANDWICK \t1200m\tfewer than three runners\t\t\t\t\t\n"
            "4\t14:00\tRANDWICK\\x1B]0;x\\x07 \t1600m\twaiting\t\t\t\t\t\n");
}

// Tab, CR and LF become spaces, while other control characters, DEL and the C1 range become
// uppercase \xHH. The NUL case needs an explicit length of 3, because the literal would otherwise
// end at the NUL.
TEST(MeetingSheet, TableCellsKeepTheirLineAndShowControlCharacters) {
  struct Case {
    Text text;
    const char* cell;
  } cases[] = {
      {u"a\tb\rc\nd", "a b c d"},        {u"\x1b[2J", "\\x1B[2J"},     {Text(u"N\0L", 3), "N\\x00L"},
      {u"\x7f\u0085\u009b", "\\x7F\\x85\\x9B"}, {u"Zoë Côté — “x”", "Zoë Côté — “x”"},
  };
  for (const Case& c : cases) EXPECT_EQ(tableCell(c.text), c.cell) << c.cell;
}

// Page text that a spreadsheet would run as a formula is written as text.
TEST(MeetingSheet, CsvTextCellsCannotBecomeFormulas) {
  struct Case {
    Text text;
    const char* cell;
  } cases[] = {
      {u"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {u"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {u"-2+3", "'-2+3"},
      {u"@SUM(A1)", "'@SUM(A1)"},
      {u"\t=1", "' =1"},
      {u"\r=1", "' =1"},
      {u"ESC\x1b]0;x\a", "ESC\\x1B]0;x\\x07"},
      {u"A=B", "A=B"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(csvTextCell(c.text), c.cell) << c.cell;

  MeetingSheet sheet = smallSheet();
  // Runner 2 is Charlie, whose name must reach the CSV as '=1+1.
  sheet.meetings[0].races[0].report.runners[2].horseName = u"=1+1";
  const std::string csv = sheetCsv(sheet);
  EXPECT_NE(csv.find(",'=1+1,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",=1+1,"), std::string::npos) << csv;
}

// A page's text in a CSV cell never starts a formula and never breaks a row.
TEST(MeetingSheet, GuardedCsvFields) {
  // The guard comes before quoting, so the apostrophe ends up inside the quotes. "+61" is guarded
  // even though it reads as a number, and CR and LF each become one space.
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"Rosehill", "Rosehill"},       {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+61", "'+61"},                {"-1", "'-1"},
      {"@SUM", "'@SUM"},              {"\tTab", "' Tab"},
      {"a,b", "\"a,b\""},              {"line\r\nbreak", "line  break"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},
  };
  for (const Case& c : cases) EXPECT_EQ(guardedCsvField(c.text), c.field) << c.text;
}

TEST(MeetingSheet, ProgressText) {
  // The noun follows the total, so a total of 1 gives "race" even with none done.
  EXPECT_EQ(sheetProgressText(6, 9), u"6 of 9 races");
  EXPECT_EQ(sheetProgressText(0, 1), u"0 of 1 race");
}

}  // namespace
}  // namespace placewise
