// numericValue: a small reader instead of the C library's locale-bound parse.
#include "readers/numeric_value.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace placewise {
namespace {

bool ignored(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// At most fifteen digits make a whole number below 2^53, exact as a double,
// as is every power of ten up to 10^15; one division of the two is then
// rounded once, to the double nearest the decimal, which is what from_chars
// gives. Weights and barriers are short, so most numbers take this way.
constexpr std::size_t kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value of digits with at most one full stop among them.
double unsignedValue(std::string_view digits) {
  if (digits.size() <= kExactDigits) {
    std::uint64_t whole = 0;
    std::size_t fractionDigits = 0;
    bool pointSeen = false;
    for (const char c : digits) {
      if (c == '.') {
        pointSeen = true;
        continue;
      }
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      if (pointSeen) ++fractionDigits;
    }
    return static_cast<double>(whole) / kPowersOfTen[fractionDigits];
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return value;
}

}  // namespace

double numericValue(TextView text) {
  std::string number;
  bool pointSeen = false;
  bool digitSeen = false;
  for (char16_t c : text) {
    if (ignored(c)) continue;
    if ((c == u'+' || c == u'-') && number.empty()) {
      number.push_back(static_cast<char>(c));
    } else if (c >= u'0' && c <= u'9') {
      number.push_back(static_cast<char>(c));
      digitSeen = true;
    } else if (c == u'.' && !pointSeen) {
      number.push_back('.');
      pointSeen = true;
    } else {
      break;
    }
  }
  if (!digitSeen) return 0.0;
  const bool negative = number.front() == '-';
  const std::size_t start = (number.front() == '+' || negative) ? 1 : 0;
  const double value = unsignedValue(std::string_view(number).substr(start));
  return negative ? -value : value;
}

}  // namespace placewise
