// A record of the stand-in service's races with their results, made through
// the program's own paths: each race page read as the program reads it and
// recorded, each results page scanned and kept as a fetched result is.
// The stand-in's days are fixed by their dates, so the same dates always
// give the same record.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "demo/generator.hpp"
#include "readers/result_page_scanner.hpp"
#include "record/record_store.hpp"
#include "record/result_page.hpp"
#include "tips/race_report.hpp"

namespace placewise::testing {

// The stand-in's day as the record writes it: "2026-01-01".
inline std::string standInDate(const demo::RaceDay& raceDay) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(raceDay.date.year()),
                static_cast<unsigned>(raceDay.date.month()), static_cast<unsigned>(raceDay.date.day()));
  return date;
}

// The stand-in's race as the program shows it: its page read as the
// program reads it, under the meeting and day the selection page gives.
inline ShownRace standInShownRace(const demo::RaceDay& raceDay, const demo::Meeting& meeting, const demo::Race& race) {
  ShownRace shown;
  shown.date = standInDate(raceDay);
  shown.meetingLink = u"m" + ascii(meeting.code);
  shown.meetingName = meeting.name;
  shown.raceNo = race.number;
  shown.time = race.time;
  shown.trackName = meeting.trackName;
  shown.length = race.length;
  shown.address = "http://127.0.0.1:8642/cgi-bin/qmr/memdeliver.pl/" + meeting.code + std::to_string(race.number) +
                  ".htm?qmr3";
  shown.readAt = 1767225600;
  shown.pageText = fromAnsi(demo::renderRacePage(raceDay, meeting, race));
  shown.report = raceReport(shown.pageText);
  return shown;
}

// Records the races of the stand-in's days from `first` on, with results,
// until `count` are kept; returns the number of races kept.
inline int recordStandInRaces(RecordStore& store, int count,
                              std::chrono::sys_days first = std::chrono::year(2026) / 1 / 1) {
  int kept = 0;
  for (std::chrono::sys_days day = first; kept < count; day += std::chrono::days(1)) {
    const demo::RaceDay raceDay = demo::generateDay(std::chrono::year_month_day(day));
    for (const demo::Meeting& meeting : raceDay.meetings) {
      for (const demo::Race& race : meeting.races) {
        if (kept == count) return kept;
        const ShownRace shown = standInShownRace(raceDay, meeting, race);
        const long long id = store.recordRace(shown);
        Text resultPage = fromAnsi(demo::renderResultPage(raceDay, meeting, race));
        const RaceWithoutResult fetched{id, shown.date, shown.meetingLink, shown.meetingName, race.number, {}};
        if (const PageResult page = resultFromPage(scanResultPage(resultPage), fetched); page.result)
          store.addResult(id, *page.result);
        ++kept;
      }
    }
  }
  return kept;
}

}  // namespace placewise::testing
