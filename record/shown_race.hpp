// A race as a window showed it, put in the record's terms: the race day and
// the meeting as the selection page gave them, the race's row of the race
// list, and what its page gave.
#pragma once

#include <cstdint>
#include <string>

#include "record/record_store.hpp"
#include "tips/meeting_sheet.hpp"

namespace placewise {

// The meeting's date text as the selection page writes it ("12/12/2026"); a
// text that is no date leaves the race without a day, and the record
// refuses it.
ShownRace shownRaceOf(const ListedMeeting& meeting, const RaceListing& listing, SheetRace race, std::int64_t readAt);

// The local time now, in seconds since 1970 UTC.
std::int64_t secondsNow();

}  // namespace placewise
