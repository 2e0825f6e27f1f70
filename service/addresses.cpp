// Address composition for the form-guide service.
#include "service/addresses.hpp"

#include <algorithm>
#include <cctype>

namespace placewise {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Characters from `first` (0-based), at most `width` of them, padded on
// the right with spaces to `width`.
Text fixedWidthPiece(TextView text, std::size_t first, std::size_t width) {
  Text piece(first < text.size() ? text.substr(first, width) : TextView{});
  piece.resize(width, u' ');
  return piece;
}

}  // namespace

DatePieces datePieces(TextView dateText) {
  return {fixedWidthPiece(dateText, 6, 4), fixedWidthPiece(dateText, 3, 2), fixedWidthPiece(dateText, 0, 2)};
}

std::string percentEncoded(TextView text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char byte : toUtf8(text)) {
    const auto c = static_cast<unsigned char>(byte);
    if (unreserved(c)) {
      out.push_back(byte);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

bool isWebAddress(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = text.substr(0, colon);
  const auto named = [scheme](std::string_view wanted) {
    return scheme.size() == wanted.size() &&
           std::equal(scheme.begin(), scheme.end(), wanted.begin(),
                      [](char c, char w) { return std::tolower(static_cast<unsigned char>(c)) == w; });
  };
  return named("http") || named("https");
}

std::optional<UserInfoSpan> userInfoSpan(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  const std::size_t start = scheme + 3;
  const std::size_t pathStart = address.find_first_of("/?#", start);
  const std::size_t at = address.rfind('@', pathStart);
  if (at == std::string_view::npos || at < start) return std::nullopt;
  return UserInfoSpan{start, at};
}

std::string passwordHidden(const std::string& value) {
  const std::optional<UserInfoSpan> user = userInfoSpan(value);
  if (!user) return value;
  const std::size_t colon = value.find(':', user->start);
  if (colon > user->end) return value;
  return value.substr(0, colon + 1) + "***" + value.substr(user->end);
}

std::string meetingSelectionAddress(std::string_view baseUrl) {
  return std::string(baseUrl) + "/cgi-bin/qmr/access.pl";
}

std::string datedSelectionAddress(std::string_view baseUrl, const DatePieces& date) {
  return meetingSelectionAddress(baseUrl) + "?" + percentEncoded(date.year) + percentEncoded(date.month) +
         percentEncoded(date.day);
}

std::string datedSelectionAddress(std::string_view baseUrl, TextView dateText) {
  return datedSelectionAddress(baseUrl, datePieces(dateText));
}

std::string raceResultsAddress(std::string_view baseUrl, std::string_view resultsPath, TextView linkText,
                               TextView raceNo) {
  if (resultsPath.empty()) return {};
  const TextView link = linkText.empty() ? linkText : linkText.substr(1);
  return std::string(baseUrl) + std::string(resultsPath) + percentEncoded(link) + percentEncoded(raceNo) + ".htm";
}

std::string raceFormAddress(std::string_view baseUrl, TextView linkText, TextView raceNo) {
  const TextView link = linkText.empty() ? linkText : linkText.substr(1);
  return std::string(baseUrl) + "/cgi-bin/qmr/memdeliver.pl/" + percentEncoded(link) + percentEncoded(raceNo) +
         ".htm?qmr3";
}

}  // namespace placewise
