// Scans a page into fresh tables and reads them out as the window lists
// them, staying inside the tables' bounds whatever the counters say.
#include "tools/cli_reports.hpp"

#include <algorithm>
#include <memory>

#include "readers/selection_scanner.hpp"

namespace placewise {
namespace {

std::optional<Text> meetingBoxEntry(const Text& name) {
  if (name.empty()) return std::nullopt;
  return name.substr(0, name.find(u' '));
}

MeetingReport meetingAt(const MeetingSelection& data, int m) {
  MeetingReport meeting{data.meetingLinks[m], data.meetingNames[m], meetingBoxEntry(data.meetingNames[m]), {}};
  const MeetingRaces& races = data.meetingRaces[m];
  const int lastRace = std::clamp(data.raceCounts[m], 0, kLastRaceSlot);
  for (int r = 1; r <= lastRace; ++r)
    meeting.races.push_back({data.meetingLinks[m], races.raceNo[r], races.raceTime[r], races.trackName[r], races.raceLength[r]});
  return meeting;
}

}  // namespace

MeetingsReport meetingsReport(Text pageText) {
  auto data = std::make_unique<MeetingSelection>();
  try {
    scanSelectionPage(pageText, *data);
  } catch (const ScanFailure&) {
    // The dates and meetings stored before the failure are still listed.
  }
  MeetingsReport report;
  report.selectedDateIndex = data->selectedDateIndex;
  const int lastDate = std::clamp(data->selectedDateIndex, 0, kLastDateSlot);
  report.dates.assign(data->meetingDates.begin(), data->meetingDates.begin() + lastDate + 1);
  const int lastMeeting = std::clamp(data->meetingCount - 1, 0, kLastMeetingSlot);
  for (int m = 1; m <= lastMeeting; ++m) report.meetings.push_back(meetingAt(*data, m));
  return report;
}

}  // namespace placewise
