// Numbers as the record's plain columns write them.
#include "record/record_numbers.hpp"

#include <cmath>

namespace placewise {

std::optional<std::vector<double>> dividendsIn(std::string_view text) {
  std::optional<std::vector<double>> numbers = numbersIn<double>(text);
  // std::from_chars reads "inf" and "nan" as doubles, so the whole list is refused when any number
  // is not finite.
  if (numbers && !std::all_of(numbers->begin(), numbers->end(), [](double d) { return std::isfinite(d); }))
    return std::nullopt;
  return numbers;
}

std::string numberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string numbersText(const std::vector<double>& values) {
  std::string text;
  for (double v : values) text += (text.empty() ? "" : " ") + numberText(v);
  return text;
}

int leadingNumber(TextView text) {
  const TextView trimmed = trimSpacesView(text);
  int value = 0;
  // Digits are added only while the value is below 100000, so the int cannot overflow: "1234567"
  // gives 123456, and a leading sign or letter gives 0.
  for (std::size_t p = 0; p < trimmed.size() && trimmed[p] >= u'0' && trimmed[p] <= u'9' && value < 100000; ++p)
    value = value * 10 + (trimmed[p] - u'0');
  return value;
}

}  // namespace placewise
