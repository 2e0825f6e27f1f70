// How the stand-in service's past races finished. The finishes are made up:
// drawn from a hidden chance model in which a runner's form figures, the
// weight it carries and its barrier shift its chance, and luck shifts it
// more, so that a sound rating places more often than chance but far from
// always. The same race always finishes the same way.
#pragma once

#include <vector>

#include "demo/generator.hpp"

namespace placewise::demo {

// One row of a result. Runners in a dead heat share their place; the next
// place is then skipped ("1, 2, 2, 4").
struct Placing {
  int place = 0;
  int runnerNo = 0;
  int winCents = 0;    // win dividend per unit stake in cents; 0 when none is paid
  int placeCents = 0;  // place dividend likewise
};

struct RaceResult {
  int starters = 0;               // runners not scratched
  std::vector<Placing> placings;  // the first four finishing positions
};

// Places the service pays a dividend on: none under 5 starters, 2 for 5 to
// 7, 3 for 8 to 15 and 4 for 16 or more.
int placesPaid(int starters);

RaceResult raceResult(Date date, const Meeting& meeting, const Race& race);

}  // namespace placewise::demo
