// The small texts the record keeps in plain columns (runner numbers, tip
// names, dividends) and the checks and conversions around them.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/report.hpp"
#include "record/results.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// The numbers of a text of numbers apart by spaces; nothing when a word is
// not one.
template <typename Number>
std::optional<std::vector<Number>> numbersIn(std::string_view text) {
  std::vector<Number> out;
  std::size_t p = 0;
  while ((p = text.find_first_not_of(' ', p)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', p), text.size());
    Number value{};
    const auto result = std::from_chars(text.data() + p, text.data() + end, value);
    if (result.ec != std::errc() || result.ptr != text.data() + end) return std::nullopt;
    out.push_back(value);
    p = end;
  }
  return out;
}

// The shortest text that reads back as `value`: 2.4, 11, 3.15.
std::string numberText(double value);

// Today's local date as YYYY-MM-DD.
std::string todayIso();

// The whole number a text starts with ("1200m" 1200, "4 scr" 4); 0 when none.
int leadingNumber(TextView text);

// The tips' runner numbers ("4 7 1") and names (apart by US); both empty
// when the race has no three tips.
struct TipNumbers {
  std::string numbers, names;
};
TipNumbers tipNumbers(const RaceReport& report);
std::vector<std::string> namesIn(std::string_view names);

// Every runner's number, and the numbers of those scratched, apart by spaces.
std::string runnerNumbersText(const RaceReport& report);
std::string scratchedText(const RaceReport& report);

// Why `result` cannot be the result of a race with these runner numbers
// and scratchings (a runner not in the race or scratched, starters that do
// not fit, a dividend that is not above 0); empty when it can.
std::string resultProblem(const RaceResult& result, std::string_view runnerNumbers, std::string_view scratched);

// Whether `query` names the meeting: its link or its name, in any letter case.
bool sameMeeting(std::string_view query, std::string_view link, std::string_view name);

// The race's tips and scratchings as the tip engine gives them from
// `runners` under `weights`.
void rerate(RaceLine& line, const std::vector<RunnerRow>& runners, const RatingWeights& weights);

}  // namespace placewise
