// The ratings, their order, the Win divisor and the three tip rows. Every
// working value is single precision, rounded where the engine stores it.
#include "tips/tip_engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "readers/numeric_value.hpp"
#include "tips/ranking.hpp"

namespace placewise {
namespace {

// A trimmed form longer than this gives no figure, and one such runner stops the whole field with
// FormTooLong.
constexpr std::size_t kScoredFormCharacters = 5;
// Scratched runners still pass rankable and sort behind every runner rated below 10000.
constexpr float kScratchedRating = 10000.0f;

// Double to single precision; a value beyond the single range becomes an
// infinity (converting it directly would be undefined), which no rating
// survives.
float single(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Used per form character: "1x0" scores 1 + (7 + 0.5) + (10 + 1.0) = 19.5, divided by 5 gives 3.9.
float baseValue(char16_t c) {
  if (c == u'0') return 10.0f;
  if (c >= u'1' && c <= u'9') return static_cast<float>(c - u'0');
  return 7.0f;
}

// Each runner's own figures; nothing when a form is too long to score.
std::optional<std::vector<RunnerRating>> figuresOf(std::span<const RunnerRow> rows) {
  std::vector<RunnerRating> figures;
  figures.reserve(rows.size());
  for (const RunnerRow& row : rows) {
    const std::optional<float> form = formFigure(row.form);
    // The first runner whose form is too long discards every figure gathered so far.
    if (!form) return std::nullopt;
    RunnerRating& f = figures.emplace_back();
    f.scratched = isScratched(row.rowText);
    f.blankForm = isBlankForm(row.form);
    f.formFigure = *form;
    f.weightKg = weightInKilograms(row.weight);
    f.barrierFigure = barrierFigure(row.barrier);
  }
  return figures;
}

// Heaviest weight from 0 and largest form figure from 1.0, scratched
// runners included; a blank form (figure 0) then takes the largest.
void fieldValuesAndFillEmptyForms(std::vector<RunnerRating>& figures, RaceBreakdown& breakdown) {
  float heaviest = 0.0f;
  float largestForm = 1.0f;
  for (const RunnerRating& f : figures) {
    if (f.weightKg > heaviest) heaviest = f.weightKg;
    if (f.formFigure > largestForm) largestForm = f.formFigure;
  }
  // Filled only after the maximum is found, so a blank form's stored 0 never counts; figures 0
  // (blank), 2.4 and 3.9 leave the blank at 3.9, and an all-blank field gives each 1.0.
  for (RunnerRating& f : figures)
    if (f.blankForm) f.formFigure = largestForm;
  breakdown.heaviestWeight = heaviest;
  breakdown.largestFormFigure = largestForm;
}

// Each product rounded to single precision, the sum rounded once more.
void rate(RunnerRating& f, float heaviest, const RatingWeights& weights) {
  // At the default 100 each factor is 1.0, so every term counts once.
  const float w1 = static_cast<float>(weights.weight) / 100.0f;
  const float w2 = static_cast<float>(weights.form) / 100.0f;
  const float w3 = static_cast<float>(weights.barrier) / 100.0f;
  const double weightTerm = static_cast<double>(heaviest * w1) - static_cast<double>(f.weightKg * w1);
  f.weightTerm = single(weightTerm);
  // A scratched runner keeps its computed weight term for the breakdown but not a summed rating.
  f.rating = f.scratched ? kScratchedRating
                         : single(weightTerm + static_cast<double>(f.formFigure * w2) +
                                  static_cast<double>(f.barrierFigure * w3));
}

// The ranking only orders values above -1; anything else has no order.
bool rankable(float rating) { return std::isfinite(rating) && rating > -1.0f; }

// The third tip's rating plus 1, rounded half to even; no divisor when it
// is 0 or outside the 16-bit signed range.
std::optional<std::int16_t> winDivisor(float thirdRating) {
  // The sum is taken in single precision, then rounded half to even: a third rating of 3.5 gives
  // 4.5 and divisor 4, one of 4.5 gives 5.5 and divisor 6.
  const double rounded = std::nearbyint(static_cast<double>(thirdRating + 1.0f));
  // Zero is refused because it divides every Win figure; a third rating of -0.6 gives 0.4, rounded
  // to 0, and so no divisor.
  if (rounded < INT16_MIN || rounded > INT16_MAX || rounded == 0.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

// 100 - rating / divisor x 100, each step in single precision, rounded
// half away from zero.
std::optional<long long> winPercent(float rating, std::int16_t divisor) {
  // Rating 3.2 with divisor 6: 3.2 / 6 x 100 = 53.33, 100 - 53.33 = 46.67, rounded to 47.
  const float share = rating / static_cast<float>(divisor) * 100.0f;
  const double rounded = std::round(static_cast<double>(100.0f - share));
  // Written as a negated comparison so a NaN fails too; the bound keeps the conversion to long
  // long in range.
  if (!(std::fabs(rounded) < 1e15)) return std::nullopt;
  return static_cast<long long>(rounded);
}

Text number(long long n) { return ascii(std::to_string(n)); }

}  // namespace

// An empty form has nothing to reject and counts as blank, so its figure is 0 and it then takes
// the field's largest.
bool isBlankForm(TextView form) {
  constexpr TextView kMark = u"\\~";
  std::size_t p = 0;
  while (p < form.size()) {
    if (form[p] == u' ') {
      ++p;
    } else if (form.substr(p, kMark.size()) == kMark) {
      p += kMark.size();
    } else {
      return false;
    }
  }
  return true;
}

std::optional<float> formFigure(TextView form) {
  // Checked before trimming so a form of only "\~" marks is never scored as characters.
  if (isBlankForm(form)) return 0.0f;
  const TextView trimmed = trimSpacesView(form);
  if (trimmed.size() > kScoredFormCharacters) return std::nullopt;
  float sum = 0.0f;
  // Positions count from the first character after trimming, so leading spaces add nothing to the
  // half-point steps.
  for (std::size_t p = 0; p < trimmed.size(); ++p) sum += baseValue(trimmed[p]) + 0.5f * static_cast<float>(p);
  return sum / 5.0f;
}

float weightInKilograms(TextView weight) {
  float w = single(numericValue(weight));
  // The stone test runs first, so its result can still be read as pounds: 16 gives 101.6, above
  // 100, and then 46.18.
  if (w < 20.0f) w = single(static_cast<double>(w) * 6.35);
  if (w > 100.0f) w = single(static_cast<double>(w) / 2.2);
  return w;
}

// Barrier "12" gives 4.0.
float barrierFigure(TextView barrier) { return single(numericValue(barrier) / 3.0); }

bool isScratched(TextView rowText) {
  constexpr TextView kScratched = u"scr";
  // A row text shorter than three characters never enters the loop and is not scratched.
  for (std::size_t i = 0; i + kScratched.size() <= rowText.size(); ++i) {
    std::size_t k = 0;
    while (k < kScratched.size() && lowerChar(rowText[i + k]) == kScratched[k]) ++k;
    if (k == kScratched.size()) return true;
  }
  return false;
}

std::vector<TipRow> computeTips(std::span<const RunnerRow> rows) {
  RaceBreakdown breakdown;
  return computeTips(rows, breakdown);
}

std::vector<TipRow> computeTips(std::span<const RunnerRow> rows, RaceBreakdown& breakdown) {
  return computeTips(rows, breakdown, RatingWeights{});
}

std::vector<TipRow> computeTips(std::span<const RunnerRow> rows, RaceBreakdown& breakdown,
                                const RatingWeights& weights) {
  // Cleared first so a breakdown reused from another race keeps none of its figures.
  breakdown = {};
  if (rows.empty()) return {};
  // Every later return with no tips and no outcome of its own (too many rows, an unrankable
  // rating, no divisor, a Win beyond range) reports NoWinFigure; the row limit matches the 16-bit
  // positions rankAscending returns and the limit at which it throws.
  breakdown.outcome = TipOutcome::NoWinFigure;
  if (rows.size() > INT16_MAX) return {};
  std::optional<std::vector<RunnerRating>> figures = figuresOf(rows);
  if (!figures) {
    breakdown.outcome = TipOutcome::FormTooLong;
    return {};
  }
  // Must precede rate, which needs the heaviest weight and the filled blank forms.
  fieldValuesAndFillEmptyForms(*figures, breakdown);
  std::vector<float> ratings;
  ratings.reserve(figures->size());
  for (RunnerRating& f : *figures) {
    rate(f, breakdown.heaviestWeight, weights);
    ratings.push_back(f.rating);
  }
  // Moved in before the rankable check, so a field with no order still shows its ratings, every
  // place left at 0.
  breakdown.runners = std::move(*figures);
  std::vector<RunnerRating>& runners = breakdown.runners;
  if (!std::all_of(ratings.begin(), ratings.end(), rankable)) return {};
  const std::vector<std::int16_t> order = rankAscending(ratings);
  // order holds 1-based positions, lowest rating first: ratings {5, 2, 8} give order {2, 1, 3} and
  // places 2, 1, 3.
  for (std::size_t k = 0; k < order.size(); ++k) runners[order[k] - 1].place = static_cast<int>(k + 1);
  // Checked after placing, so a one- or two-runner field still gets its places.
  if (rows.size() < 3) {
    breakdown.outcome = TipOutcome::FewerThanThree;
    return {};
  }
  const std::optional<std::int16_t> divisor = winDivisor(ratings[order[2] - 1]);
  if (!divisor) return {};
  std::vector<TipRow> tips;
  tips.reserve(3);
  for (std::int16_t k = 1; k <= 3; ++k) {
    const std::int16_t r = order[k - 1];
    const std::optional<long long> win = winPercent(ratings[r - 1], *divisor);
    if (!win) {
      // Wins already set for earlier tips are cleared, so the breakdown never holds only some of
      // them.
      for (RunnerRating& runner : runners) runner.win.reset();
      return {};
    }
    runners[r - 1].win = win;
    // Gives texts such as " 1st", " 4.  NAME" and " 47%".
    tips.push_back({u" " + number(k) + ordinalSuffix(k), u" " + number(r) + u".  " + namePart(rows[r - 1].horseName),
                    u" " + number(*win) + u"%"});
  }
  breakdown.outcome = TipOutcome::Tipped;
  breakdown.winDivisor = *divisor;
  return tips;
}

// The text restates the rules coded above; a change to them leaves it describing the old rule.
TextView ratingExplanation() {
  return u"Every runner's rating is a sum of penalty points: the lower the rating, the better the runner. "
         u"Form: each character of the form (five at most) scores its digit, 0 counting 10 and a letter or "
         u"any other sign 7, plus half a point for each place after the first; the total is divided by 5, "
         u"and a runner without form takes the field's highest form figure. Weight: the heaviest weight in "
         u"the field minus the runner's own, in kilograms (a weight under 20 is read as stones, one over 100 "
         u"as pounds). Barrier: the barrier number divided by 3. A scratched runner is rated 10000. The three "
         u"lowest ratings are the tips. Win = 100 \u2212 rating \u00F7 (third tip's rating + 1) \u00D7 100, "
         u"the divisor rounded to a whole number: a score relative to the third tip, not a chance of "
         u"winning, so the three Win figures can add up to more than 100 %.";
}

}  // namespace placewise
