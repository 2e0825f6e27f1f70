// Reads a race's results page: the header table (as on the race form page,
// with "Starters N" in its eleventh cell), then a table whose first row
// names the columns "Pl.", "No.", "Horse Name (Barrier)", "Win", "Place"
// and whose further rows are the placings in finishing order.
#pragma once

#include <optional>
#include <vector>

#include "readers/text.hpp"

namespace placewise {

struct ResultPlacing {
  int place = 0;     // 1 for the winner; runners in a dead heat share a place
  int runnerNo = 0;
  std::optional<double> winDividend;    // per unit stake, when the page gives one
  std::optional<double> placeDividend;
};

struct RaceResultPage {
  Text meetingName;  // header cell 1
  Text dateText;     // header cell 2: the race day in words ("Sunday 4 October 2026")
  int raceNo = 0;    // header cell 3; 0 when it is no race number
  int starters = 0;  // from header cell 11; 0 when it is missing or unreadable
  std::vector<ResultPlacing> placings;  // as the page lists them
  // The placings table was read to its end, held at least one placing, and
  // the starters were known: only then is the page a result.
  bool complete = false;
};

constexpr int kMostResultPlacings = 40;

// Normalises `pageText` in place and reads it. Bad input ends the scan
// without a failure and keeps what was read before it: a placing row whose
// place is not the previous place (a dead heat) or the next one, whose runner
// number is not a number from 1 to 99 or is listed already, a dividend that
// is not a number, more placings than starters or than kMostResultPlacings.
RaceResultPage scanResultPage(Text& pageText);

}  // namespace placewise
