// numericValue: a small reader instead of the C library's locale-bound parse.
#include "readers/numeric_value.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace placewise {
namespace {

bool ignored(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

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
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data() + start, number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

}  // namespace placewise
