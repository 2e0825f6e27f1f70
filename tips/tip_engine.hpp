// The tip engine: rates every runner of a runner list and picks the three
// lowest-rated runners as each-way tips, each with a Win percentage.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "readers/text.hpp"
#include "tips/runner_rows.hpp"

namespace placewise {

// One row of the tips list: "Tip", "Horse Name" and "Win".
struct TipRow {
  Text tip, horseName, win;
  bool operator==(const TipRow&) const = default;
};

// The runner's penalties, each as the engine keeps it (single precision).

// Recent form: per character (spaces at both ends removed) its base value
// (1-9 themselves, 0 counts 10, anything else 7) plus 0.5 for every place
// after the first, summed and divided by 5. No value for a form of more
// than five characters; 0 for an empty form.
std::optional<float> formFigure(TextView form);

// The numeric value of the weight text; below 20 it is taken as stones
// (x 6.35), then above 100 as pounds (/ 2.2).
float weightInKilograms(TextView weight);

// The numeric value of the barrier text divided by 3.
float barrierFigure(TextView barrier);

// The runner's row text contains "scr" in any letter case.
bool isScratched(TextView rowText);

// The rows of the tips list for the runner list `rows` (in list order):
// exactly three, or none when the list has fewer than three rows, a form
// is longer than five characters, or the numbers cannot give a Win value
// (a rating that is not a finite number above -1, or a Win divisor that
// is 0 or does not fit a 16-bit signed integer).
std::vector<TipRow> computeTips(std::span<const RunnerRow> rows);

}  // namespace placewise
