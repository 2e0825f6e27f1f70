// How the record's rows are read into the program's types: the columns of a
// race line with its result, the period a query covers, and the meeting
// filter. Shared by the record store's files; no caller outside record/.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "record/database.hpp"
#include "record/report.hpp"

namespace placewise {

constexpr std::string_view kRaceColumns =
    "r.id, r.date, r.meeting_link, r.meeting_name, r.race_no, r.track, r.metres, r.first_tips, r.latest_tips, "
    "r.first_tip_names, r.latest_tip_names, r.scratched, s.placings, s.starters, s.win_dividends, "
    "s.place_dividends";

// ?1 and ?2: the period's first and last day, either NULL for no end.
constexpr std::string_view kDateRange = " WHERE (?1 IS NULL OR r.date >= ?1) AND (?2 IS NULL OR r.date <= ?2)";
constexpr std::string_view kLineOrder = " ORDER BY r.date, r.meeting_name, r.race_no, r.id";

void bindRange(Statement& s, const RecordFilter& filter);
bool matchesMeeting(const RecordFilter& filter, std::string_view link, std::string_view name);

// A kept result, from its columns `first` on (placings, starters, win
// dividends, place dividends).
struct KeptResult {
  bool kept = false;                 // the race has a result row
  std::optional<RaceResult> result;  // nothing when there is none, or it cannot be read back
};
KeptResult resultAt(const Statement& s, int first);

// A race line of kRaceColumns; `names`: the tips' names too, which the
// report does not need.
RaceLine lineAt(const Statement& s, bool latestTips, bool names = true);

}  // namespace placewise
