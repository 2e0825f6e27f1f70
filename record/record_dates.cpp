// Reading and checking race days.
#include "record/record_dates.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "record/record_numbers.hpp"

namespace placewise {
namespace {

// Compared with the first three letters of a lowercased word, so "December" and "dec." both match.
constexpr TextView kMonths[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};

// -1 when the text ends early or either character is not a digit; isoFrom refuses it as negative.
int twoDigits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

std::optional<std::string> isoFrom(int year, int month, int day) {
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses a month outside 1 to 12 or a day past the month's end: 2026-02-29 gives nothing,
  // 2024-02-29 a date.
  if (!date.ok()) return std::nullopt;
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return std::string(text);
}

int yearAt(std::string_view text, std::size_t at) {
  const int high = twoDigits(text, at), low = twoDigits(text, at + 2);
  return high < 0 || low < 0 ? -1 : high * 100 + low;
}

}  // namespace

std::optional<std::string> isoDate(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  if (text[4] == '-' && text[7] == '-') return isoFrom(yearAt(text, 0), twoDigits(text, 5), twoDigits(text, 8));
  if (text[2] == '/' && text[5] == '/') return isoFrom(yearAt(text, 6), twoDigits(text, 3), twoDigits(text, 0));
  return std::nullopt;
}

// isoDate also takes dd/mm/yyyy, so the '-' at 4 keeps that form out.
bool isCalendarDate(std::string_view text) { return text.size() == 10 && text[4] == '-' && isoDate(text); }

std::optional<std::string> dateInWords(TextView text) {
  int day = 0, month = 0;
  std::istringstream words(toUtf8(lowerCase(text)));
  for (std::string word; words >> word;) {
    const int number = leadingNumber(fromUtf8(word));
    // Any number from 1 to 31 before the month replaces the day, so the last one wins: "Race 3
    // Saturday 12 December 2026" gives day 12, then month 12 and year 2026.
    if (month == 0 && number >= 1 && number <= 31) day = number;
    for (int m = 0; m < 12 && day > 0 && month == 0; ++m)
      if (word.size() >= 3 && fromUtf8(word.substr(0, 3)) == kMonths[m]) month = m + 1;
    // The first four-digit number after the month ends the search; a day the month lacks returns
    // nothing at once rather than reading on.
    if (month > 0 && number >= 1000 && number <= 9999) return isoFrom(number, month, day);
  }
  return std::nullopt;
}

std::string todayIso() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace placewise
