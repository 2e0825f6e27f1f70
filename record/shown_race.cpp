// Building a shown race from what a window listed and loaded.
#include "record/shown_race.hpp"

#include "record/record_dates.hpp"
#include "record/record_numbers.hpp"

namespace placewise {

ShownRace shownRaceOf(TextView dateText, const Text& meetingName, const RaceListing& listing, SheetRace race,
                      std::int64_t readAt) {
  ShownRace shown;
  // A date text that isoDate cannot read leaves the date empty.
  shown.date = isoDate(toUtf8(trimSpacesView(dateText))).value_or("");
  shown.meetingLink = listing.link;
  shown.meetingName = meetingName;
  // The race number is the number that leads the listing's text.
  shown.raceNo = leadingNumber(listing.raceNo);
  shown.time = trimSpaces(listing.time);
  shown.trackName = trimSpaces(listing.trackName);
  shown.length = trimSpaces(listing.length);
  // These parts are moved out of `race`, which is taken by value, so the caller's SheetRace is not
  // changed.
  shown.address = std::move(race.address);
  shown.readAt = readAt;
  shown.pageText = std::move(race.pageText);
  shown.report = std::move(race.report);
  return shown;
}

// The result is std::time's count of seconds since the epoch.
std::int64_t secondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace placewise
