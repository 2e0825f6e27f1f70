// Race days as the record keeps them (YYYY-MM-DD), from the ways pages and
// people write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "readers/text.hpp"

namespace placewise {

// "dd/mm/yyyy" (as the date list shows a date) or "yyyy-mm-dd" as
// YYYY-MM-DD; nothing for anything else or a date that does not exist.
std::optional<std::string> isoDate(std::string_view text);

// Whether `text` is a date written YYYY-MM-DD that exists.
bool isCalendarDate(std::string_view text);

// "Saturday 12 December 2026", as a page's header writes the race day: a
// day, a month's name and a year, in that order, among the words of the
// text; nothing when the text gives no such date.
std::optional<std::string> dateInWords(TextView text);

// Today's local date as YYYY-MM-DD.
std::string todayIso();

}  // namespace placewise
