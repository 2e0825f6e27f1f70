// The results page scanner: a whole page read into its placings, and every
// kind of bad row ending the scan with what came before it kept.
#include "readers/result_page_scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace placewise {
namespace {

// Five cells: place, runner number, a linked horse name, then the win and place dividends. A
// dividend defaults to &nbsp;, which reads as no dividend. Each row ends in CR LF, as in a saved
// page.
std::string row(const std::string& place, const std::string& runnerNo, const std::string& win = "&nbsp;",
                const std::string& placeDividend = "&nbsp;") {
  return "<TR><TD>" + place + "</TD><TD>" + runnerNo + "</TD><TD><A HREF=\"#H3\">Silver Comet</A> (3)</TD><TD>" +
         win + "</TD><TD>" + placeDividend + "</TD></TR>\r\n";
}

// A results page with header cell 11 `starters`, the placing rows `rows`,
// and the placings table closed unless `closed` is false.
Text resultPage(const std::string& starters, const std::vector<std::string>& rows, bool closed = true) {
  // The header table gives race number 3 in its third cell and the `starters` text in cell 11. The
  // placings table opens with a bold heading row, and fromAnsi reads the whole page as code-page
  // bytes.
  std::string page =
      "<HTML><HEAD><TITLE>Randwick Race 3 - Results</TITLE></HEAD><BODY>\r\n<H3>Randwick</H3>\r\n<HR>\r\n"
      "<TABLE BORDER=\"0\"><TR><TD>Randwick</TD><TD>Saturday 12 December 2026</TD><TD>3</TD><TD>13:05</TD>"
      "<TD>Maiden Plate</TD><TD>1200m</TD><TD>Maiden</TD><TD>$35,000</TD><TD>Good 3</TD><TD>Rail True</TD><TD>" +
      starters + "</TD></TR></TABLE>\r\n<TABLE BORDER=\"1\">\r\n<TR><TD><B>Pl.</B></TD><TD><B>No.</B></TD>"
                 "<TD><B>Horse Name (Barrier)</B></TD><TD><B>Win</B></TD><TD><B>Place</B></TD></TR>\r\n";
  for (const std::string& r : rows) page += r;
  if (closed) page += "</TABLE>\r\n<HR>\r\n";
  return fromAnsi(page + "</BODY></HTML>\r\n");
}

// An empty cell or &nbsp; gives no dividend, "$2.10" reads as 2.1 and "3" as 3.0. The padded " 4 "
// and " 9 " still read as place 4 and runner 9. "Starters 12" gives 12 starters.
TEST(ResultPageScanner, ReadsHeaderPlacingsAndDividends) {
  Text page = resultPage("Starters 12", {row("1", "4", "5.40", "1.90"), row("2", "7", "&nbsp;", "$2.10"),
                                         row("3", "1", "", "3"), row(" 4 ", " 9 ")});
  const RaceResultPage result = scanResultPage(page);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(toUtf8(result.meetingName), "Randwick");
  EXPECT_EQ(result.raceNo, 3);
  EXPECT_EQ(result.starters, 12);
  struct Expected {
    int place, runnerNo;
    std::optional<double> win, place2;
  } expected[] = {{1, 4, 5.4, 1.9}, {2, 7, {}, 2.1}, {3, 1, {}, 3.0}, {4, 9, {}, {}}};
  // ASSERT rather than EXPECT, so the loop below never indexes past the placings that were read.
  ASSERT_EQ(result.placings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.placings[i].place, expected[i].place);
    EXPECT_EQ(result.placings[i].runnerNo, expected[i].runnerNo);
    EXPECT_EQ(result.placings[i].winDividend, expected[i].win);
    EXPECT_EQ(result.placings[i].placeDividend, expected[i].place2);
  }
}

// A dead heat repeats a place, and the next place skips by the number of tied runners: 1, 2, 2, 4
// and 1, 1, 3 are complete. Any other gap, a bad number or a repeated runner stops the scan and
// keeps only the rows before it. Runner numbers 0 and 100 are rejected. A missing starters count
// or an unclosed table keeps every placing but leaves the result incomplete.
TEST(ResultPageScanner, BadInputEndsTheScanKeepingWhatCameBefore) {
  struct Case {
    const char* name;
    Text page;
    std::vector<int> places;  // of the placings kept
    bool complete;
  } cases[] = {
      {"dead heat for second", resultPage("Starters 8", {row("1", "4"), row("2", "7"), row("2", "1"), row("4", "9")}),
       {1, 2, 2, 4}, true},
      {"dead heat for first", resultPage("Starters 8", {row("1", "4"), row("1", "7"), row("3", "1")}), {1, 1, 3}, true},
      {"place skipped", resultPage("Starters 8", {row("1", "4"), row("3", "7")}), {1}, false},
      {"first row not the winner", resultPage("Starters 8", {row("2", "4")}), {}, false},
      {"place not a number", resultPage("Starters 8", {row("1", "4"), row("2nd", "7")}), {1}, false},
      {"runner listed twice", resultPage("Starters 8", {row("1", "4"), row("2", "4")}), {1}, false},
      {"runner number 0", resultPage("Starters 8", {row("1", "0")}), {}, false},
      {"runner number too large", resultPage("Starters 8", {row("1", "4"), row("2", "100")}), {1}, false},
      {"dividend not a number", resultPage("Starters 8", {row("1", "4", "5.40"), row("2", "7", "1.8.0")}), {1}, false},
      {"dividend with three decimals", resultPage("Starters 8", {row("1", "4", "5.405")}), {}, false},
      {"row without a runner cell", resultPage("Starters 8", {row("1", "4"), "<TR><TD>2</TD></TR>"}), {1}, false},
      {"more placings than starters", resultPage("Starters 2", {row("1", "4"), row("2", "7"), row("3", "1")}),
       {1, 2}, false},
      {"starters missing", resultPage("Field 8", {row("1", "4"), row("2", "7")}), {1, 2}, false},
      {"no placings", resultPage("Starters 8", {}), {}, false},
      {"table never closed", resultPage("Starters 8", {row("1", "4"), row("2", "7")}, false), {1, 2}, false},
      {"empty page", Text(), {}, false},
      {"text without tags", ascii("1 4 5.40\r\n2 7"), {}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RaceResultPage result = scanResultPage(c.page);
    std::vector<int> places;
    for (const ResultPlacing& placing : result.placings) places.push_back(placing.place);
    EXPECT_EQ(places, c.places);
    EXPECT_EQ(result.complete, c.complete);
  }
}

}  // namespace
}  // namespace placewise
