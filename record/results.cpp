// Finishing orders as text and as groups, and the place terms.
#include "record/results.hpp"

#include <algorithm>
#include <charconv>

namespace placewise {
namespace {

// Only the first four places are kept; parsePlacings refuses any word after four runners are
// placed.
constexpr int kKeptPlaces = 4;
constexpr int kLargestRunnerNumber = 999;

// The whole word must be a number from 1 to 999. "7a", "0" and "1000" all fail, while a leading
// zero, as in "07", reads as 7.
std::optional<int> runnerNumber(std::string_view word) {
  int number = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (error != std::errc() || end != word.data() + word.size() || number < 1 || number > kLargestRunnerNumber)
    return std::nullopt;
  return number;
}

// The words of `text` apart by spaces.
std::vector<std::string_view> words(std::string_view text) {
  // Runs of spaces count as one gap, so no word is empty.
  std::vector<std::string_view> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', p);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    out.push_back(text.substr(start, end - start));
    p = end;
  }
  return out;
}

// The check spans every group, so a runner can appear neither twice in one dead heat nor in two
// places.
bool contains(const std::vector<std::vector<int>>& groups, int number) {
  return std::any_of(groups.begin(), groups.end(), [number](const std::vector<int>& group) {
    return std::find(group.begin(), group.end(), number) != group.end();
  });
}

}  // namespace

// The place counts every runner ahead, so after a dead heat for first the next runner is third: in
// "3=5 7", runner 7 is 3rd. A runner not placed gives 0.
int finishingPlace(const RaceResult& result, int number) {
  int ahead = 0;
  for (const std::vector<int>& group : result.placings) {
    if (std::find(group.begin(), group.end(), number) != group.end()) return ahead + 1;
    ahead += static_cast<int>(group.size());
  }
  return 0;
}

// A dividend is given only when there is one for each winner. The runner's position in the first
// group picks its own dividend.
std::optional<double> winDividendOf(const RaceResult& result, int number) {
  if (result.placings.empty() || result.winDividends.size() != result.placings.front().size()) return std::nullopt;
  const std::vector<int>& winners = result.placings.front();
  const auto at = std::find(winners.begin(), winners.end(), number);
  if (at == winners.end()) return std::nullopt;
  return result.winDividends[static_cast<std::size_t>(at - winners.begin())];
}

// Gives back the form that parsePlacings reads: groups apart by spaces, dead heats joined by '='.
std::string placingsText(const RaceResult& result) {
  std::string text;
  for (const std::vector<int>& group : result.placings) {
    if (!text.empty()) text += ' ';
    for (std::size_t k = 0; k < group.size(); ++k) text += (k > 0 ? "=" : "") + std::to_string(group[k]);
  }
  return text;
}

std::optional<std::vector<std::vector<int>>> parsePlacings(std::string_view text, std::string& error) {
  std::vector<std::vector<int>> groups;
  int placed = 0;
  for (std::string_view word : words(text)) {
    // The count is checked before each word, so "1 2 3 4=5" is taken whole, while "1 2 3 4 5"
    // fails at its fifth word.
    if (placed >= kKeptPlaces) {
      error = "more than four places";
      return std::nullopt;
    }
    std::vector<int>& group = groups.emplace_back();
    std::size_t p = 0;
    // The loop runs while p <= size, so an empty part, as in "7=" or "7==1", is read as a number
    // and fails.
    while (p <= word.size()) {
      const std::size_t end = std::min(word.find('=', p), word.size());
      const std::optional<int> number = runnerNumber(word.substr(p, end - p));
      if (!number) {
        error = "placings: \"" + std::string(word) + "\" is not a runner number (or dead heat such as 7=1)";
        return std::nullopt;
      }
      if (contains(groups, *number)) {
        error = "placings: runner " + std::to_string(*number) + " is placed twice";
        return std::nullopt;
      }
      group.push_back(*number);
      p = end + 1;
    }
    placed += static_cast<int>(group.size());
  }
  if (groups.empty()) {
    error = "no placings";
    return std::nullopt;
  }
  return groups;
}

// For example, 4 starters pay 1 place, 6 pay 2, and 16 pay 4 only when fourPlacesAt16 is set;
// otherwise 8 or more pay 3.
int placesPaid(int starters, const PlaceTerms& terms) {
  if (starters < 5) return 1;
  if (starters < 8) return 2;
  if (terms.fourPlacesAt16 && starters >= 16) return 4;
  return 3;
}

// The wording repeats placesPaid's thresholds, so a change to either needs the same change in the
// other.
std::string placeTermsText(const PlaceTerms& terms) {
  std::string text = "win only under 5 starters, 2 places for 5-7, 3 places for 8 or more";
  if (terms.fourPlacesAt16) text = "win only under 5 starters, 2 places for 5-7, 3 places for 8-15, 4 places for 16 or more";
  return text;
}

}  // namespace placewise
