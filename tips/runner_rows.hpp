// Turns a runner record of the race store into the six texts of a runner
// list row: the rows the window lists and the tip engine reads.
#pragma once

#include "readers/race_store.hpp"
#include "readers/text.hpp"

namespace placewise {

// One runner list row: the row text ("#.") and its five sub-items.
struct RunnerRow {
  Text rowText, form, horseName, jockey, weight, barrier;
  bool operator==(const RunnerRow&) const = default;
};

// The text up to, not including, its first "(" (all of it when there is
// none), spaces removed at both ends: "NAME (NZ)  (14)" gives "NAME".
Text namePart(TextView horseNameBarrier);

// The row of a runner record: its number, form, jockey and weight as
// stored; its horse name the name part above; its barrier taken from the
// last word of the name cell (everything after the last space): a word of
// at least three characters in parentheses gives what lies between them,
// so "(5)" gives "5" and "(12)" gives "12"; another word of two characters
// or more gives its character before the last; a shorter word gives itself.
RunnerRow runnerRow(const RunnerRecord& record);
// The same into `row`, whose texts' storage is kept.
void assignRunnerRow(RunnerRow& row, const RunnerRecord& record);

}  // namespace placewise
