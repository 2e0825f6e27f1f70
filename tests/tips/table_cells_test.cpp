// Tables laid out for a terminal: padded columns, cut cells, and each run of
// lines with the same number of cells taken as one table.
#include <gtest/gtest.h>

#include "tips/table_cells.hpp"

namespace {

// Each column is as wide as its widest cell, capped at widestCell characters, and a cell longer
// than the cap keeps cap minus one characters plus an ellipsis, so at 8 "SAY WHEN NOW" becomes
// "SAY WHE…"; the last cell of a line is exempt.
TEST(AlignedTables, PadsCutsAndSplitsTables) {
  struct Case {
    const char* name;
    const char* tsv;
    std::size_t widestCell;
    const char* expected;
  } cases[] = {
      {"columns padded to the widest cell, two spaces apart", "#.\tHorse Name\tWin\n1\tAlpha\t32%\n12\tBo\t5%\n", 32,
       "#.  Horse Name  Win\n1   Alpha       32%\n12  Bo          5%\n"},
      {"widths counted in characters, not bytes", "Zoë Côté\tx\nAb\ty\n", 32, "Zoë Côté  x\nAb        y\n"},
      {"an over-long cell cut with an ellipsis", "SAY WHEN NOW\t57\nAlpha\t58\n", 8, "SAY WHE…  57\nAlpha     58\n"},
      {"a cut never splits a character", "ÀÉÎÕÜÇ\t1\n", 4, "ÀÉÎ…  1\n"},
      {"the last cell is never cut", "Race\thttp://127.0.0.1:8080/cgi-bin/form?m=12&r=3\n", 4,
       "Race  http://127.0.0.1:8080/cgi-bin/form?m=12&r=3\n"},
      {"lines with other cell counts are other tables; empty lines stay",
       "Date\t13/12/2026\n\nMeeting\tm12\tRandwick\nRace #.\tTime\tTrack Name\n1\t12:30\tRANDWICK\n", 32,
       "Date  13/12/2026\n\nMeeting  m12    Randwick\nRace #.  Time   Track Name\n1        12:30  RANDWICK\n"},
      {"empty cells padded, no spaces at a line's end", "Tip\tName\t\n\tAl\t\n", 32, "Tip  Name\n     Al\n"},
      {"text without a final line feed still ends its line", "a\tb", 32, "a  b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(placewise::alignedTables(c.tsv, c.widestCell), c.expected) << c.name;
}

// Traced widths: with no limit the second line is 17+2+16+2+6+2+10 = 55 characters; at 54 the
// Horse column drops to 16; at 40 Horse and Track both drop to 9, giving 9+2+9+2+6+2+10 = 40; at
// 10 the text columns stop at six characters, the "Metres" header shrinks to the four of "1200",
// the address stays whole and the line still runs to 32.
TEST(AlignedTables, FitTheTerminalsWidth) {
  const char* race = "Horse\tTrack\tMetres\tAddress\nLonger Horse Name\tROSEHILL GARDENS\t1200\thttp://h/1\n";
  struct Case {
    const char* name;
    std::size_t lineWidth;
    const char* expected;
  } cases[] = {
      {"no limit", 0,
       "Horse              Track             Metres  Address\n"
       "Longer Horse Name  ROSEHILL GARDENS  1200    http://h/1\n"},
      {"the widest text column gives first", 54,
       "Horse             Track             Metres  Address\n"
       "Longer Horse Na…  ROSEHILL GARDENS  1200    http://h/1\n"},
      {"then the text columns give in turn", 40,
       "Horse      Track      Metres  Address\n"
       "Longer H…  ROSEHILL…  1200    http://h/1\n"},
      {"figures and the last column stay whole, text keeps a few characters, then headers give", 10,
       "Horse   Track   Met…  Address\n"
       "Longe…  ROSEH…  1200  http://h/1\n"},
  };
  // Every case passes a cap of 32, wider than any cell here, so only lineWidth cuts.
  for (const Case& c : cases) EXPECT_EQ(placewise::alignedTables(race, 32, c.lineWidth), c.expected) << c.name;
}

}  // namespace
