// Runner numbers come from the runner list's "#." text ("4", "4 scr");
// the tips' from the breakdown's places, so they never depend on how a
// tip row's text is laid out.
#include "record/tip_numbers.hpp"

#include <algorithm>

#include "record/record_numbers.hpp"

namespace placewise {
namespace {

// This byte separates tip names. Any copy of it inside a name is replaced by a space, so namesIn
// splits back exactly the names written.
constexpr char kNameSeparator = '\x1F';

// This finds the index of the runner rated to win for each of places 1 to 3. If a later runner has
// the same place, it overwrites the earlier one. tipNumbers uses these indices to pick rows of
// report.runners.
std::vector<int> tipPositions(const RaceReport& report) {
  std::vector<int> positions(3, -1);
  if (report.tips.size() != 3) return {};
  for (std::size_t r = 0; r < report.breakdown.runners.size(); ++r) {
    const RunnerRating& rating = report.breakdown.runners[r];
    if (rating.win && rating.place >= 1 && rating.place <= 3)
      positions[static_cast<std::size_t>(rating.place - 1)] = static_cast<int>(r);
  }
  // If a place has no runner, the result is empty. For example, runners found for places 1 and 3
  // leave positions[1] at -1.
  if (std::count(positions.begin(), positions.end(), -1) > 0) return {};
  return positions;
}

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

}  // namespace

TipNumbers tipNumbers(const RaceReport& report) {
  TipNumbers tips;
  for (int r : tipPositions(report)) {
    const RunnerRow& row = report.runners[static_cast<std::size_t>(r)];
    tips.numbers += (tips.numbers.empty() ? "" : " ") + std::to_string(leadingNumber(row.rowText));
    std::string name = toUtf8(namePart(row.horseName));
    std::replace(name.begin(), name.end(), kNameSeparator, ' ');
    if (!tips.names.empty()) tips.names += kNameSeparator;
    tips.names += name;
  }
  return tips;
}

// An empty text gives no names. Otherwise n separators give n+1 names, and an empty name between
// two separators is kept.
std::vector<std::string> namesIn(std::string_view names) {
  std::vector<std::string> out;
  if (names.empty()) return out;
  std::size_t p = 0;
  for (std::size_t end; (end = names.find(kNameSeparator, p)) != std::string_view::npos; p = end + 1)
    out.emplace_back(names.substr(p, end - p));
  out.emplace_back(names.substr(p));
  return out;
}

std::string runnerNumbersText(const RaceReport& report) {
  std::vector<int> numbers;
  for (const RunnerRow& row : report.runners) numbers.push_back(leadingNumber(row.rowText));
  return joined(numbers);
}

std::string scratchedText(const RaceReport& report) {
  std::vector<int> numbers;
  for (const RunnerRow& row : report.runners)
    if (isScratched(row.rowText)) numbers.push_back(leadingNumber(row.rowText));
  return joined(numbers);
}

// Only `runners` is given to computeTips, which fills the breakdown that tipNumbers reads. Numbers
// that cannot be read leave tips or scratched empty.
void rerate(RaceLine& line, const std::vector<RunnerRow>& runners, const RatingWeights& weights) {
  RaceReport report;
  report.runners = runners;
  report.tips = computeTips(report.runners, report.breakdown, weights);
  const TipNumbers tips = tipNumbers(report);
  line.tips = numbersIn<int>(tips.numbers).value_or(std::vector<int>{});
  line.tipNames = namesIn(tips.names);
  line.scratched = numbersIn<int>(scratchedText(report)).value_or(std::vector<int>{});
}

}  // namespace placewise
