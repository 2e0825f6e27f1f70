// The ratings, their order, the Win divisor and the three tip rows. Every
// working value is single precision, rounded where the engine stores it.
#include "tips/tip_engine.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "readers/numeric_value.hpp"
#include "tips/ranking.hpp"

namespace placewise {
namespace {

constexpr std::size_t kScoredFormCharacters = 5;
constexpr float kScratchedRating = 10000.0f;
constexpr std::int16_t kWeightTermPercent = 100;
constexpr std::int16_t kFormTermPercent = 100;
constexpr std::int16_t kBarrierTermPercent = 100;

struct RunnerFigures {
  bool scratched = false;
  float form = 0.0f;
  float weight = 0.0f;
  float barrier = 0.0f;
};

// Double to single precision; a value beyond the single range becomes an
// infinity (converting it directly would be undefined), which no rating
// survives.
float single(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

float baseValue(char16_t c) {
  if (c == u'0') return 10.0f;
  if (c >= u'1' && c <= u'9') return static_cast<float>(c - u'0');
  return 7.0f;
}

std::optional<std::vector<RunnerFigures>> figuresOf(std::span<const RunnerRow> rows) {
  std::vector<RunnerFigures> figures;
  figures.reserve(rows.size());
  for (const RunnerRow& row : rows) {
    const std::optional<float> form = formFigure(row.form);
    if (!form) return std::nullopt;
    figures.push_back({isScratched(row.rowText), *form, weightInKilograms(row.weight), barrierFigure(row.barrier)});
  }
  return figures;
}

// Heaviest weight from 0 and largest form figure from 1.0, scratched
// runners included; an empty form (figure 0) then takes the largest.
float heaviestWeightAndFillEmptyForms(std::vector<RunnerFigures>& figures) {
  float heaviest = 0.0f;
  float largestForm = 1.0f;
  for (const RunnerFigures& f : figures) {
    if (f.weight > heaviest) heaviest = f.weight;
    if (f.form > largestForm) largestForm = f.form;
  }
  for (RunnerFigures& f : figures)
    if (f.form == 0.0f) f.form = largestForm;
  return heaviest;
}

// Each product rounded to single precision, the sum rounded once more.
float ratingOf(const RunnerFigures& f, float heaviest) {
  if (f.scratched) return kScratchedRating;
  const float w1 = static_cast<float>(kWeightTermPercent) / 100.0f;
  const float w2 = static_cast<float>(kFormTermPercent) / 100.0f;
  const float w3 = static_cast<float>(kBarrierTermPercent) / 100.0f;
  const double sum = static_cast<double>(heaviest * w1) - static_cast<double>(f.weight * w1) +
                     static_cast<double>(f.form * w2) + static_cast<double>(f.barrier * w3);
  return single(sum);
}

// The ranking only orders values above -1; anything else has no order.
bool rankable(float rating) { return std::isfinite(rating) && rating > -1.0f; }

// The third tip's rating plus 1, rounded half to even; no divisor when it
// is 0 or outside the 16-bit signed range.
std::optional<std::int16_t> winDivisor(float thirdRating) {
  const double rounded = std::nearbyint(static_cast<double>(thirdRating + 1.0f));
  if (rounded < INT16_MIN || rounded > INT16_MAX || rounded == 0.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

// 100 - rating / divisor x 100, each step in single precision, rounded
// half away from zero.
std::optional<long long> winPercent(float rating, std::int16_t divisor) {
  const float share = rating / static_cast<float>(divisor) * 100.0f;
  const double rounded = std::round(static_cast<double>(100.0f - share));
  if (!(std::fabs(rounded) < 1e15)) return std::nullopt;
  return static_cast<long long>(rounded);
}

Text number(long long n) { return ascii(std::to_string(n)); }

}  // namespace

std::optional<float> formFigure(TextView form) {
  const TextView trimmed = trimSpacesView(form);
  if (trimmed.size() > kScoredFormCharacters) return std::nullopt;
  float sum = 0.0f;
  for (std::size_t p = 0; p < trimmed.size(); ++p) sum += baseValue(trimmed[p]) + 0.5f * static_cast<float>(p);
  return sum / 5.0f;
}

float weightInKilograms(TextView weight) {
  float w = single(numericValue(weight));
  if (w < 20.0f) w = single(static_cast<double>(w) * 6.35);
  if (w > 100.0f) w = single(static_cast<double>(w) / 2.2);
  return w;
}

float barrierFigure(TextView barrier) { return single(numericValue(barrier) / 3.0); }

bool isScratched(TextView rowText) {
  constexpr TextView kScratched = u"scr";
  for (std::size_t i = 0; i + kScratched.size() <= rowText.size(); ++i) {
    std::size_t k = 0;
    while (k < kScratched.size() && lowerChar(rowText[i + k]) == kScratched[k]) ++k;
    if (k == kScratched.size()) return true;
  }
  return false;
}

std::vector<TipRow> computeTips(std::span<const RunnerRow> rows) {
  if (rows.size() < 3 || rows.size() > INT16_MAX) return {};
  std::optional<std::vector<RunnerFigures>> figures = figuresOf(rows);
  if (!figures) return {};
  const float heaviest = heaviestWeightAndFillEmptyForms(*figures);
  std::vector<float> ratings;
  ratings.reserve(figures->size());
  for (const RunnerFigures& f : *figures) {
    ratings.push_back(ratingOf(f, heaviest));
    if (!rankable(ratings.back())) return {};
  }
  const std::vector<std::int16_t> order = rankAscending(ratings);
  const std::optional<std::int16_t> divisor = winDivisor(ratings[order[2] - 1]);
  if (!divisor) return {};
  std::vector<TipRow> tips;
  for (std::int16_t k = 1; k <= 3; ++k) {
    const std::int16_t r = order[k - 1];
    const std::optional<long long> win = winPercent(ratings[r - 1], *divisor);
    if (!win) return {};
    tips.push_back({u" " + number(k) + ordinalSuffix(k), u" " + number(r) + u".  " + namePart(rows[r - 1].horseName),
                    u" " + number(*win) + u"%"});
  }
  return tips;
}

}  // namespace placewise
