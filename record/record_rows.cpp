// Reading the record's rows; a kept text that does not read back as what
// was written counts as not there.
#include "record/record_rows.hpp"

#include "record/record_numbers.hpp"
#include "record/tip_numbers.hpp"
#include "tips/meeting_query.hpp"

namespace placewise {

// Binds the period's two ends to ?1 and ?2 of kDateRange; every statement built with kDateRange
// needs this call, which is why unorderedLines binds its row query and its count query separately.
void bindRange(Statement& s, const RecordFilter& filter) {
  s.bind(1, filter.from);
  s.bind(2, filter.to);
}

bool matchesMeeting(const RecordFilter& filter, std::string_view link, std::string_view name) {
  // With no meeting in the filter every row passes; otherwise a MeetingQuery is built again on
  // each call, once per row read.
  return !filter.meeting || MeetingQuery(*filter.meeting).matches(link, name);
}

KeptResult resultAt(const Statement& s, int first) {
  // A NULL placings column means the LEFT JOIN found no result row, so kept stays false and result
  // stays empty.
  if (s.isNull(first)) return {};
  std::string error;
  const auto placings = parsePlacings(s.text(first), error);
  const auto win = dividendsIn(s.text(first + 2));
  const auto place = dividendsIn(s.text(first + 3));
  // Any one of placings, win dividends or place dividends failing to parse gives a kept result
  // with no value.
  if (!placings || !win || !place) return {true, std::nullopt};
  return {true, RaceResult{*placings, static_cast<int>(s.integer(first + 1)), *win, *place}};
}

RaceLine lineAt(const Statement& s, bool latestTips, bool names) {
  RaceLine line;
  line.id = s.integer(0);
  line.date = s.text(1);
  line.meetingLink = s.text(2);
  line.meetingName = s.text(3);
  line.raceNo = static_cast<int>(s.integer(4));
  line.trackName = s.text(5);
  line.metres = static_cast<int>(s.integer(6));
  // Columns 7 and 8 are first_tips and latest_tips; tips that do not parse become an empty list
  // rather than an error.
  line.tips = numbersIn<int>(s.text(latestTips ? 8 : 7)).value_or(std::vector<int>{});
  if (names) line.tipNames = namesIn(s.text(latestTips ? 10 : 9));
  line.scratched = numbersIn<int>(s.text(11)).value_or(std::vector<int>{});
  const KeptResult kept = resultAt(s, 12);
  line.result = kept.result;
  // Set only for a result row that exists but does not read back; a race with no result row has
  // neither this flag nor a result.
  line.resultUnreadable = kept.kept && !kept.result;
  return line;
}

}  // namespace placewise
