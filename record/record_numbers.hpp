// The numbers the record keeps as text in plain columns (runner numbers,
// dividends), read and written the one way.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/text.hpp"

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

// Dividends written apart by spaces: finite numbers only ("inf" and "nan"
// are no dividends); nothing when a word is not one.
std::optional<std::vector<double>> dividendsIn(std::string_view text);

// The shortest text that reads back as `value`: 2.4, 11, 3.15.
std::string numberText(double value);

// Numbers apart by spaces, each as numberText writes it.
std::string numbersText(const std::vector<double>& values);

// The whole number a text starts with ("1200m" 1200, "4 scr" 4); 0 when none.
int leadingNumber(TextView text);

}  // namespace placewise
