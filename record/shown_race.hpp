// A race as a window showed it, put in the record's terms: the race day from
// the date list's text, the race's row of the race list, and what its page
// gave.
#pragma once

#include <cstdint>
#include <string>

#include "record/record_store.hpp"
#include "tips/meeting_sheet.hpp"

namespace placewise {

// `dateText` as the date list shows it ("12/12/2026"); a text that is no
// date leaves the race without a day, and the record refuses it.
ShownRace shownRaceOf(TextView dateText, const Text& meetingName, const RaceListing& listing, SheetRace race,
                      std::int64_t readAt);

// The local time now, in seconds since 1970 UTC.
std::int64_t secondsNow();

}  // namespace placewise
