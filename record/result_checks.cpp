// Each rule in the order a person would put the result right.
#include "record/result_checks.hpp"

#include <algorithm>
#include <vector>

#include "record/record_numbers.hpp"

namespace placewise {
namespace {

// A linear search, since a race's runner list is short.
bool contains(const std::vector<int>& numbers, int n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// Returns the first problem in finishing order. A number is checked against the race before the
// scratchings, so a number missing from both is reported as not in the race.
std::string placedRunnerProblem(const RaceResult& result, const std::vector<int>& runners, const std::vector<int>& out) {
  for (const std::vector<int>& group : result.placings) {
    for (int n : group) {
      if (!contains(runners, n)) return "runner " + std::to_string(n) + " is not in the race";
      if (contains(out, n)) return "runner " + std::to_string(n) + " was scratched";
    }
  }
  return {};
}

// Both bounds are included: 1.00 and 10000 pass, while 0.50 or 12000 gives the message naming
// `what`.
std::string dividendProblem(const char* what, double dividend) {
  if (dividend >= kSmallestDividend && dividend <= kLargestDividend) return {};
  return std::string(what) + " " + numberText(dividend) + " is not from " + numberText(kSmallestDividend) + " to " +
         numberText(kLargestDividend);
}

// An empty list of win dividends means they are unknown and passes. Any win dividends must number
// one for each winner, so a two-way dead heat for first needs exactly two.
std::string dividendsProblem(const RaceResult& result, std::size_t placed) {
  const std::size_t winners = result.placings.empty() ? 0 : result.placings.front().size();
  if (!result.winDividends.empty() && result.winDividends.size() != winners)
    return winners > 1 ? "a dead heat for the win needs one win dividend for each of its " + std::to_string(winners) +
                             " winners, in the order of the placings"
                       : "a race with one winner takes one win dividend";
  if (result.placeDividends.size() > placed) return "more place dividends than placed runners";
  for (double d : result.winDividends)
    if (std::string problem = dividendProblem("the win dividend", d); !problem.empty()) return problem;
  for (double d : result.placeDividends)
    if (std::string problem = dividendProblem("a place dividend", d); !problem.empty()) return problem;
  return {};
}

}  // namespace

std::string resultProblem(const RaceResult& result, std::string_view runnerNumbers, std::string_view scratched) {
  // Text that cannot be read as numbers counts as no runners, so any placed runner then fails as
  // not in the race.
  const std::vector<int> runners = numbersIn<int>(runnerNumbers).value_or(std::vector<int>{});
  const std::vector<int> out = numbersIn<int>(scratched).value_or(std::vector<int>{});
  if (std::string problem = placedRunnerProblem(result, runners, out); !problem.empty()) return problem;
  std::size_t placed = 0;
  for (const std::vector<int>& group : result.placings) placed += group.size();
  // The min keeps the unsigned subtraction from wrapping when there are more scratchings than
  // runners, leaving 0 able to start.
  const std::size_t ableToStart = runners.size() - std::min(out.size(), runners.size());
  // For example, 12 runners with 2 scratched and 3 placed allow 3 to 10 starters; 2 or 11 are
  // refused.
  if (result.starters < static_cast<int>(placed) || result.starters > static_cast<int>(ableToStart))
    return "starters " + std::to_string(result.starters) + " do not fit a race of " + std::to_string(ableToStart) +
           " runners able to start with " + std::to_string(placed) + " placed";
  return dividendsProblem(result, placed);
}

}  // namespace placewise
