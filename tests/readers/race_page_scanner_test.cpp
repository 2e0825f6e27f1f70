// scanRacePage: header cells and runner rows from whole pages, the ends of a
// scan, and the failures raised by the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_pages.hpp"
#include "readers/race_page_scanner.hpp"

namespace placewise {
namespace {

using testing::fixturePage;

// Whether the end callback given to scanRacePage ran; it stays false when the scan stops for any
// other reason, such as running out of tags.
struct ScanResult {
  bool endedAtSecondRule = false;
};

// The page is taken by value, so the in-place normalisation done by scanRacePage never reaches the
// caller's text; the lambda only sets the flag.
ScanResult scan(Text page, RaceRecordStore& store) {
  ScanResult result;
  scanRacePage(page, store, [&result] { result.endedAtSecondRule = true; });
  return result;
}

// The nine runner-table headings in the order of the RunnerRecord fields; expectFixtureRace
// expects them stored as the row in slot 0, and runnerPage writes them as its heading row.
const char* kHeading[] = {"No.", "Form", "Horse Name (Barrier)", "Jockey", "Wgt.", "API", "Win", "Pl.", "Stakes"};

// The nine fields in kHeading order, as UTF-8, so a whole stored row compares with a plain string
// list.
std::vector<std::string> fields(const RunnerRecord& r) {
  std::vector<std::string> out;
  for (const Text* t : {&r.runnerNo, &r.form, &r.horseNameBarrier, &r.jockey, &r.weight, &r.api, &r.win,
                        &r.place, &r.stakes})
    out.push_back(toUtf8(*t));
  return out;
}

// Shared by both fixture pages. The heading row sits in slot 0 and the three runners in slots 1 to
// 3, so runnerIndex ends one past the last runner (4). Cell 3 holds a number, so 1200 is compared
// as an integer. Each "\\~" is what a &nbsp; becomes after normalisation. The two spaces in "FAST
// LANE  (4)" are how a link's text is joined to the text after it, as the link case in
// EdgesOfTheWalk also shows.
void expectFixtureRace(const RaceRecordStore& store) {
  const RaceHeader& h = store.raceHeader;
  EXPECT_EQ(h.cell1, ascii("Randwick"));
  EXPECT_EQ(h.cell3, 1200);
  EXPECT_EQ(h.cell6, ascii("12:30"));
  EXPECT_EQ(h.cell11, ascii("Rail +3m"));
  EXPECT_EQ(fields(store.runners[0]), std::vector<std::string>(std::begin(kHeading), std::end(kHeading)));
  using Row = std::vector<std::string>;
  EXPECT_EQ(fields(store.runners[1]),
            (Row{"1", "x1234", "FAST LANE  (4)", "J Smith", "58.5", "1.2", "3", "5", "$12,000"}));
  EXPECT_EQ(fields(store.runners[2]),
            (Row{"2", "0x21", "Blue\\~Moon  (1)", "K\\~Lee", "57", "0.8", "1", "2", "$8,500"}));
  EXPECT_EQ(fields(store.runners[3]),
            (Row{"3", "\\~", "Quiet Storm  (2)", "A Brown", "55.5", "0.5", "0", "1", "$1,200"}));
  EXPECT_EQ(store.runnerIndex, 4);
}

// The fixture has a second rule after the runner table, so the callback runs as well as the fields
// being filled.
TEST(ScanRacePage, ReadsTheHeaderAndRunnersOfARacePage) {
  RaceRecordStore store;
  const ScanResult result = scan(fixturePage("race_page.html"), store);
  expectFixtureRace(store);
  EXPECT_TRUE(result.endedAtSecondRule);
}

// A race named "... Stakes" in the title and the header table must not turn
// the runner table's heading row into a runner.
TEST(ScanRacePage, ARaceNamedStakesReadsLikeAnyOther) {
  // Same checks as the plain fixture; only cell 2, the race name, differs.
  RaceRecordStore store;
  const ScanResult result = scan(fixturePage("race_page_named_stakes.html"), store);
  expectFixtureRace(store);
  EXPECT_EQ(store.raceHeader.cell2, ascii("Golden Slipper Stakes"));
  EXPECT_TRUE(result.endedAtSecondRule);
}

// Called without a callback, which is therefore optional. The caller's own text is rewritten: the
// CR LF goes, <STRONG> becomes <B> and &nbsp; becomes \~.
TEST(ScanRacePage, NormalisesTheCallersText) {
  RaceRecordStore store;
  Text page = ascii("<p>a&nbsp;b</p>\r\n<STRONG>");
  scanRacePage(page, store);
  EXPECT_EQ(page, ascii("<p>a\\~b</p><B>"));
}

// Small pages: one field of the store each, with where the scan ended.
TEST(ScanRacePage, EdgesOfTheWalk) {
  // Each case reads back one stored text and also checks runnerIndex and whether the callback ran.
  struct Case {
    const char* name;
    const char* page;
    // A slot of 0 or more picks runners[slot], where field 1 to 5 is runnerNo to weight.
    int slot;  // -1: header cell `field`
    // For header cells, field 1, 2 and 3 pick cell1, cell2 and cell4; cell3 is skipped because it
    // is a number, not text.
    int field;
    const char* expected;
    int runnerIndex;
    bool endedAtSecondRule;
  } cases[] = {
      {"text after the last tag is no piece", "<hr><table><td>A<td>tail", -1, 2, "", 0, false},
      {"a '<' without '>' ends the scan", "<hr><table><td>A</td><td>B<td", -1, 2, "B", 0, false},
      {"a page without a second rule is read to its last tag",
       "<hr><table><td>A</td></table><p>x</p><p>", -1, 1, "A", 0, false},
      {"the second rule ends the scan even before any runner",
       "<HR><table><td>A</td></table><Hr class=x><table><tr><td>No.</td><td>Stakes</td></tr>"
       "<tr><td>1</td></tr></table><p>",
       0, 1, "", 0, true},
      {"no stakes heading, no runners",
       "<hr><table><td>A</td></table><table><tr><td>No.</td></tr><tr><td>1</td></tr></table><hr><p>", 0, 1,
       "", 0, true},
      {"a second rule as the last tag has no piece after it and does not end there",
       "<hr><table><td>A</td></table><hr>", -1, 1, "A", 0, false},
      {"a link in a heading cell stores its text, then the joined text one column on",
       "<hr><table><td><a href=x>Link</a> (tail)</td></table>", -1, 2, "Link  (tail)", 0, false},
      {"a link with nothing after it in a runner cell stands alone",
       "<hr><table></table><table><tr><td>Stakes</td></tr><tr><td>1</td><td>f</td><td><a>NAME</a></td>"
       "<td>J</td></tr></table>",
       1, 3, "NAME", 2, false},
      {"the cell after a lone link is not joined to it",
       "<hr><table></table><table><tr><td>Stakes</td></tr><tr><td>1</td><td>f</td><td><a>NAME</a></td>"
       "<td>J</td></tr></table>",
       1, 4, "J", 2, false},
      {"in row mode the last piece of a cell wins",
       "<hr><table></table><table><tr><td>Stakes</td></tr><tr><td>1</td><td>f</td><td>n</td><td>j</td>"
       "<td>58<b>.5</b></td></tr></table>",
       1, 5, ".5", 2, false},
      {"a lower-case emphasis tag is not rewritten and still splits the cell",
       "<hr><table></table><table><tr><td>Stakes</td></tr><tr><td>1</td><td>x<em>2</em></td></tr></table>", 1,
       2, "2", 2, false},
  };
  for (const auto& c : cases) {
    RaceRecordStore store;
    const ScanResult result = scan(ascii(c.page), store);
    // Points into the store that is local to this iteration, so it must be read before the loop
    // moves on.
    const Text* cell = nullptr;
    if (c.slot < 0) {
      const Text* cells[] = {&store.raceHeader.cell1, &store.raceHeader.cell2, &store.raceHeader.cell4};
      cell = cells[c.field - 1];
    } else {
      const RunnerRecord& r = store.runners[c.slot];
      const Text* row[] = {&r.runnerNo, &r.form, &r.horseNameBarrier, &r.jockey, &r.weight};
      cell = row[c.field - 1];
    }
    EXPECT_EQ(toUtf8(*cell), c.expected) << c.name;
    EXPECT_EQ(store.runnerIndex, c.runnerIndex) << c.name;
    EXPECT_EQ(result.endedAtSecondRule, c.endedAtSecondRule) << c.name;
  }
}

// The text gathered for a link cell is not reset by a new scan: a link end
// tag met before any other text joins the next piece to the last piece of
// the scan before into the same store. Another store does not see it.
TEST(ScanRacePage, TheGatheredLinkTextLivesAcrossScansIntoTheSameStore) {
  // Two stores show that the gathered link text belongs to the store. "Kept" is left gathered in
  // `store`. The </A> in the later scan then joins " tail" to it, while `other` gets only "tail".
  RaceRecordStore store, other;
  scan(ascii("<hr><table><td>Kept<p>"), store);
  scan(ascii("<hr><table></A> tail<p>"), other);
  scan(ascii("<hr><table></A> tail<p>"), store);
  EXPECT_EQ(store.raceHeader.cell1, ascii("Kept  tail"));
  EXPECT_EQ(other.raceHeader.cell1, ascii("tail"));
}

// A page with a header table and a runner table of `rows` runners named
// prefix + number, ending at a second rule.
Text runnerPage(int rows, const std::string& prefix) {
  // Header cells 1 to 3 are Track, Race and 1000, so cell 3 converts. Each runner row has just two
  // cells, so the runner number and form hold the whole row.
  std::string page = "<hr><table><td>Track</td><td>Race</td><td>1000</td></table><table><tr>";
  for (const char* h : kHeading) page += std::string("<td>") + h + "</td>";
  page += "</tr>";
  for (int i = 1; i <= rows; ++i)
    page += "<tr><td>" + std::to_string(i) + "</td><td>" + prefix + std::to_string(i) + "</td></tr>";
  return ascii(page + "</table><hr><p>");
}

// Twelve old runners fill slots 1 to 12. The eight new ones overwrite only slots 1 to 8 and leave
// runnerIndex at 9 (heading slot 0 plus 8 runners, plus one). Slots 9 to 12 keep old9 to old12, so
// nothing clears the store between scans.
TEST(ScanRacePage, AShorterRaceLeavesTheEarlierRunnersBeyondItsEnd) {
  RaceRecordStore store;
  scan(runnerPage(12, "old"), store);
  scan(runnerPage(8, "new"), store);
  EXPECT_EQ(store.runnerIndex, 9);
  EXPECT_EQ(store.runners[8].form, ascii("new8"));
  EXPECT_EQ(store.runners[9].form, ascii("old9"));
  EXPECT_EQ(store.runners[12].form, ascii("old12"));
}

// Slot 0 takes the heading and runners 1 to 100 fill slots 1 to 100. Row 101 would need slot 101,
// which storeRaceField rejects. So the scan throws before reaching the second rule, and the
// callback never runs.
TEST(ScanRacePage, MoreThan100RunnerRowsFailAndKeepTheFirst100) {
  RaceRecordStore store;
  bool ended = false;
  Text page = runnerPage(101, "r");
  EXPECT_THROW(scanRacePage(page, store, [&ended] { ended = true; }), ScanFailure);
  EXPECT_FALSE(ended);
  EXPECT_EQ(store.runners[100].form, ascii("r100"));
  EXPECT_EQ(store.runnerIndex, 101);
}

// Cells 1 and 2 are stored before "three" fails the number check for cell 3. The scan stops there,
// so cell 4 keeps the value set before the scan.
TEST(ScanRacePage, AHeaderCell3ThatIsNoNumberFailsAndKeepsTheCellsBeforeIt) {
  RaceRecordStore store;
  store.raceHeader.cell4 = ascii("earlier");
  EXPECT_THROW(scan(ascii("<hr><table><td>A</td><td>B</td><td>three</td><td>D</td></table><hr><p>"), store),
               ScanFailure);
  EXPECT_EQ(store.raceHeader.cell1, ascii("A"));
  EXPECT_EQ(store.raceHeader.cell2, ascii("B"));
  EXPECT_EQ(store.raceHeader.cell4, ascii("earlier"));
}

}  // namespace
}  // namespace placewise
