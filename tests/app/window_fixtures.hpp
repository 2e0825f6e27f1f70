// The program's own windows and dialogs made from small fixtures, without a
// service: a meeting of eight tipped races, and a record of a few races in
// a temporary folder, one of them with a result.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "app/meeting_tips_window.hpp"
#include "app/record_dialogs.hpp"
#include "app/record_window.hpp"
#include "record/record_store.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise::testing {

inline MeetingSheet tippedMeeting() {
  MeetingSheet sheet{u"14/03/2026", {}};
  SheetMeeting& meeting = sheet.meetings.emplace_back(SheetMeeting{u"M1", u"Rosehill Gardens", {}});
  for (int raceNo = 1; raceNo <= 8; ++raceNo) {
    const ShownRace shown = shownRace("2026-03-14", raceNo);
    SheetRace& race = meeting.races.emplace_back();
    race.listing = {u"M1", ascii(std::to_string(raceNo)), u"13:05", u"ROSEHILL GARDENS", u"1400m"};
    race.state = SheetRaceState::Done;
    race.report = shown.report;
  }
  return sheet;
}

inline std::unique_ptr<MeetingTipsWindow> meetingTipsWindow() {
  return std::make_unique<MeetingTipsWindow>(tippedMeeting(), SheetLoadOptions{});
}

// Races 1 to `races` of 2026-03-14 at Rosehill, the first with a result.
inline std::filesystem::path smallRecord(const QTemporaryDir& folder, int races = 3) {
  const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
  RecordStore store(file);
  for (int raceNo = 1; raceNo <= races; ++raceNo) store.recordRace(shownRace("2026-03-14", raceNo));
  if (races > 0) store.addResult(store.raceLines({}).front().id, RaceResult{{{4}, {7}, {1}}, 8, {5.4}, {1.9, 2.1, 3.0}});
  return file;
}

inline RecordedRace firstRecordedRace(const std::filesystem::path& file) {
  RecordStore store(file);
  return *store.race(store.raceLines({}).front().id);
}

}  // namespace placewise::testing
