// The tip engine: rates every runner of a runner list and picks the three
// lowest-rated runners as each-way tips, each with a Win percentage.
#pragma once

#include <cstdint>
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

// A form of nothing but spaces and non-breaking-space marks (the reader
// stores a cell holding only "&nbsp;" as the two characters "\~"): the
// runner has not raced, and is rated as if its form were empty.
bool isBlankForm(TextView form);

// Recent form: per character (spaces at both ends removed) its base value
// (1-9 themselves, 0 counts 10, anything else 7) plus 0.5 for every place
// after the first, summed and divided by 5. No value for a form of more
// than five characters; 0 for a blank form (see isBlankForm).
std::optional<float> formFigure(TextView form);

// The numeric value of the weight text; below 20 it is taken as stones
// (x 6.35), then above 100 as pounds (/ 2.2).
float weightInKilograms(TextView weight);

// The numeric value of the barrier text divided by 3.
float barrierFigure(TextView barrier);

// The runner's row text contains "scr" in any letter case.
bool isScratched(TextView rowText);

// The figures behind one runner's rating, as the engine worked them out.
struct RunnerRating {
  bool scratched = false;
  bool blankForm = false;      // no form: the form figure is the field's largest
  float formFigure = 0.0f;     // as rated: a blank form has taken the field's largest
  float weightKg = 0.0f;
  float weightTerm = 0.0f;     // the field's heaviest weight minus this runner's
  float barrierFigure = 0.0f;
  float rating = 0.0f;         // the sum of the three terms; 10000 when scratched
  int place = 0;               // 1 for the lowest rating; 0 when the field has no order
  std::optional<long long> win;  // the Win figure, for the three tips only
  bool operator==(const RunnerRating&) const = default;
};

// How a tip computation ended.
enum class TipOutcome {
  Tipped,          // three tips
  NoRunners,       // an empty runner list
  FewerThanThree,  // rated and placed, but a tip needs three runners
  FormTooLong,     // a form of more than five characters: nothing rated
  NoWinFigure,     // the ratings give no order or no Win figure
};

// Everything a tip computation worked out besides the tip rows.
struct RaceBreakdown {
  TipOutcome outcome = TipOutcome::NoRunners;
  std::vector<RunnerRating> runners;  // in list order; empty when nothing was rated
  float heaviestWeight = 0.0f;
  float largestFormFigure = 1.0f;
  int winDivisor = 0;                 // 0 without tips
  bool operator==(const RaceBreakdown&) const = default;
};

// How much each term counts in a rating, in percent. The program always
// rates at 100 each; other weights are for studying past races.
struct RatingWeights {
  std::int16_t weight = 100, form = 100, barrier = 100;
  bool operator==(const RatingWeights&) const = default;
};

// The rows of the tips list for the runner list `rows` (in list order):
// exactly three, or none when the list has fewer than three rows, a form
// is longer than five characters, or the numbers cannot give a Win value
// (a rating that is not a finite number above -1, or a Win divisor that
// is 0 or does not fit a 16-bit signed integer).
std::vector<TipRow> computeTips(std::span<const RunnerRow> rows);

// The same rows, and in `breakdown` the figures they were made from.
std::vector<TipRow> computeTips(std::span<const RunnerRow> rows, RaceBreakdown& breakdown);

// The same under other rating weights.
std::vector<TipRow> computeTips(std::span<const RunnerRow> rows, RaceBreakdown& breakdown,
                                const RatingWeights& weights);

// How the ratings and the Win figure are made, in plain words.
TextView ratingExplanation();

}  // namespace placewise
