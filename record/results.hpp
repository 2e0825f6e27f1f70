// How a race finished: the finishing order of its first four places (runner
// numbers, dead heats allowed), the number of starters and, when known, the
// dividends per unit stake; and the place terms that decide which finishing
// places an each-way bet is paid on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace placewise {

struct RaceResult {
  // placings[0] are the runners that finished first, placings[1] the next
  // group, and so on: more than one runner in a group is a dead heat, and a
  // group's finishing place is 1 + the number of runners ahead of it. At
  // most four places are kept.
  std::vector<std::vector<int>> placings;
  int starters = 0;
  // Per unit stake, one for each winner in the order placings[0] lists them
  // (each dead-heater for the win keeps its own); empty when not known.
  std::vector<double> winDividends;
  // Per unit stake, one for each placed runner in the order placings lists
  // them; empty when not known.
  std::vector<double> placeDividends;
  bool operator==(const RaceResult&) const = default;
};

// The finishing place of runner `number` (1 for a winner), 0 when it is not
// among the placings.
int finishingPlace(const RaceResult& result, int number);

// The win dividend of winner `number`; nothing when it is no winner or its
// dividend is not known.
std::optional<double> winDividendOf(const RaceResult& result, int number);

// "4 7 1 9"; a dead heat joins its runners with "=": "4 7=1 9".
std::string placingsText(const RaceResult& result);

// Reads placings written as placingsText writes them (runners apart by
// spaces, dead heats by "="); the reason in `error` when it cannot: not a
// number, a runner twice, more than four places, nothing at all.
std::optional<std::vector<std::vector<int>>> parsePlacings(std::string_view text, std::string& error);

// The common each-way terms: fewer than 5 starters win only, 5 to 7 two
// places, 8 or more three places; with `fourPlacesAt16`, fields of 16 or
// more pay four places.
struct PlaceTerms {
  bool fourPlacesAt16 = false;
  bool operator==(const PlaceTerms&) const = default;
};

// The finishing places paid: 1 (win only), 2, 3 or 4.
int placesPaid(int starters, const PlaceTerms& terms);

// "win only under 5 starters, 2 places for 5-7, 3 places for 8 or more"
// (and ", 4 places for 16 or more").
std::string placeTermsText(const PlaceTerms& terms);

}  // namespace placewise
