// A saved page scanned as bytes against the same page decoded whole and
// scanned as 16-bit text: the store, the normalised page, where the scan
// ended and whether it failed must all agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_pages.hpp"
#include "readers/race_page_scanner.hpp"

namespace placewise {
namespace {

// What one scan leaves behind. The test compares each field between the byte scan and the text
// scan, so any field added here has to be filled in scanned for both kinds of page.
struct Outcome {
  std::vector<std::string> store;  // every text of the store, in UTF-8
  std::string page;                // the page after normalisation
  // Set only by the callback that scanned hands to the scan, so it stays false unless the scan
  // calls that callback.
  bool endedAtSecondRule = false;
  bool failed = false;
};

// Flattens the store into strings in a fixed order: cell3 and runnerIndex as decimal numbers, the
// link text, ten more header cells, then nine texts for each runner. Comparing two such vectors
// compares every field at once. Both outcomes use this same order, so a field left out here goes
// unchecked.
std::vector<std::string> contents(const RaceRecordStore& s) {
  const RaceHeader& h = s.raceHeader;
  std::vector<std::string> out = {std::to_string(h.cell3), std::to_string(s.runnerIndex), toUtf8(s.linkText)};
  for (const Text* t : {&h.cell1, &h.cell2, &h.cell4, &h.cell5, &h.cell6, &h.cell7, &h.cell8, &h.cell9, &h.cell10,
                        &h.cell11})
    out.push_back(toUtf8(*t));
  // Every runner slot is listed, including those no scan touched. A slot still holding the earlier
  // page's "old" form therefore counts as well.
  for (const RunnerRecord& r : s.runners)
    for (const Text* t : {&r.runnerNo, &r.form, &r.horseNameBarrier, &r.jockey, &r.weight, &r.api, &r.win,
                          &r.place, &r.stakes})
      out.push_back(toUtf8(*t));
  return out;
}

// A store as an earlier page left it: a scan may join its link text.
RaceRecordStore storeAfterAnEarlierPage() {
  // Both scans start from this same store, so any difference between the outcomes comes from the
  // scanning itself.
  RaceRecordStore store;
  // A link text left by an earlier page, for a scan that joins its own link text to it; the "link
  // end before any other text" case relies on this.
  store.linkText = fromAnsi("Earlier \xe9\x93");
  // A scan that leaves runner 1 alone must keep "old" in both outcomes.
  store.runners[1].form = ascii("old");
  return store;
}

// Page is Text for the text scan and std::string for the byte scan. It is taken by value because
// the scan may normalise it in place, and the normalised copy is then read back.
template <typename Page, typename Scan>
Outcome scanned(Page page, Scan scan) {
  Outcome outcome;
  RaceRecordStore store = storeAfterAnEarlierPage();
  try {
    scan(page, store, [&outcome] { outcome.endedAtSecondRule = true; });
  } catch (const ScanFailure&) {
    outcome.failed = true;
  }
  outcome.store = contents(store);
  if constexpr (std::is_same_v<Page, Text>) outcome.page = toUtf8(page);
  else outcome.page = toUtf8(fromAnsi(page));
  return outcome;
}

// The text scan gets the bytes decoded whole by fromAnsi, and the saved scan gets the raw bytes.
// Both must end in the same state.
void expectSameOutcome(const std::string& name, const std::string& bytes) {
  const Outcome text = scanned(fromAnsi(bytes), [](Text& p, RaceRecordStore& s, auto done) { scanRacePage(p, s, done); });
  const Outcome saved =
      scanned(bytes, [](std::string& p, RaceRecordStore& s, auto done) { scanSavedRacePage(p, s, done); });
  EXPECT_EQ(saved.store, text.store) << name;
  EXPECT_EQ(saved.page, text.page) << name;
  EXPECT_EQ(saved.endedAtSecondRule, text.endedAtSecondRule) << name;
  EXPECT_EQ(saved.failed, text.failed) << name;
}

// Builds a four-cell header row, then rows numbered 1 to rows, each holding its number cell
// followed by runnerCells, and closes with "</table><hr><p>". For example, 3 rows gives rows
// numbered 1, 2 and 3.
std::string runnerTable(const std::string& runnerCells, int rows) {
  std::string page = "<table><tr><td>No.</td><td>Form</td><td>Horse</td><td>Stakes</td></tr>";
  for (int i = 1; i <= rows; ++i) page += "<tr><td>" + std::to_string(i) + "</td>" + runnerCells + "</tr>";
  return page + "</table><hr><p>";
}

TEST(ScanSavedRacePage, KeepsWhatTheTextScanKeeps) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"single-byte race page", toAnsi(testing::fixturePage("race_page.html"))},
      {"race named stakes", toAnsi(testing::fixturePage("race_page_named_stakes.html"))},
      {"UTF-8 bytes read through the code page",
       "<hr><table><td>Caf\xc3\xa9</td><td>Ros\xc3\xa9 \xc5\xa0</td><td>7</td><td>\xe2\x80\x9cQ\xe2\x80\x9d</td>"
       "</table>" + runnerTable("<td>x\xc3\xbc</td><td>J\xc3\xbcrgen (4)</td>", 3)},
      {"a declared code page with the bytes it adds",
       "<meta charset=\"windows-1252\"><hr><table><td>\x93Quoted\x94</td><td>\x80\x8a\x9a\x9f</td><td> +12.5 "
       "</td><td>\x81\x8d\x8f\x90\x9d</td></table><table><tr><td\xff class=\x8a>No.</td><td>\xb5\xe0</td>"
       "<td>ST\xc1KES</td><td>st\x8aKES</td><td>sTaKeS</td></tr><tr><td>1</td><td>\xff\xe9</td></tr></table><hr><p>"},
      {"entities, split across line breaks",
       "<hr><table><td>a&nbsp;b</td><td>&nb\r\nsp;\xe9</td><td>3</td><td>&amp;nbsp;</td><td>&nbsp\r\n;</td>"
       "<td>&NBSP;</td></table>" + runnerTable("<td>\xa0&nbsp;\xa0</td>", 2)},
      {"broken markup",
       "<hr><table><td>A<<td>B></td><td>3<td \xe9<td></a><Strong>x</sTRONG><STRONG>y</STRONG><EM>z</EM>"
       "<\r\nSTRONG>w</td></table><table><tr <td>Stakes</td></tr><tr><td>1<tr>2</td><td>\xe9"},
      {"links joined with the text after them",
       "<hr><table><td><a href=x>Link \xe9</a> (tail \x93)</td><td>B</td></table>" +
           runnerTable("<td><a>\xc6ON</a> (4)</td><td></A>\xe8</A> tail</td>", 3)},
      {"a link end before any other text joins the earlier page's",
       "<hr><table></A> tail \xf1<p>"},
      {"more than 100 runners fails", "<hr><table></table>" + runnerTable("<td>f\xe9</td>", 101)},
      {"a header cell 3 that is no number fails", "<hr><table><td>A\xe9</td><td>B</td><td>3\xb2</td></table>"},
  };
  // Only agreement is checked. A case named for failing passes as long as both scans fail, or both
  // do not.
  for (const Case& c : cases) expectSameOutcome(c.name, c.bytes);
}

}  // namespace
}  // namespace placewise
