// A date's form is told apart from its day, so that "2025-02-30" is said to
// be no day of the calendar rather than no date at all.
#include "record/date_entry.hpp"

#include "record/record_dates.hpp"

namespace placewise {
namespace {

// Digits where `pattern` has "9", and the pattern's other characters as they are.
bool hasForm(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

DateEntry readDateEntry(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  if (text.empty()) return {};
  if (std::optional<std::string> date = isoDate(text)) return {std::move(date), {}};
  if (hasForm(text, "9999-99-99") || hasForm(text, "99/99/9999")) return {std::nullopt, "is not a day of the calendar"};
  return {std::nullopt, "is not a date (type YYYY-MM-DD or DD/MM/YYYY)"};
}

}  // namespace placewise
