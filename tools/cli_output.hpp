// placewise-cli's output forms: tab-separated tables under the lists'
// column headers, JSON (one object on one line), and for sheets CSV. All
// are UTF-8.
#pragma once

#include <string>

#include "tips/meeting_sheet.hpp"
#include "tips/race_report.hpp"
#include "tools/cli_chances.hpp"
#include "tools/cli_reports.hpp"

namespace placewise {

// The runner and tips tables added to `out`; with `breakdown` a third
// table of every runner's rating figures.
void appendRaceTables(std::string& out, const RaceReport& report, bool breakdown);
// {"runners": [[no, form, name, jockey, weight, barrier], ...], "tips":
// [[tip, name, win], ...]}, with `breakdown` also "breakdown": [{"row": r,
// "scratched": ..., "formFigure": ..., "weightKg": ..., "weightTerm": ...,
// "barrierFigure": ..., "rating": ..., "place": ...}, ...].
// With `chances` also "chances": {"kind": ..., "fittedOn": n, "placesPaid": n,
// "unavailable": null or text, "runners": [{"number": n, "win": x, "place": x,
// "price": x}, ...]}: the record's chances of the runners able to start.
std::string raceJson(const RaceReport& report, bool breakdown, const ChanceSource* chances = nullptr);

// The dates and every meeting's races, each race with its page address
// made from `serviceBaseUrl`.
std::string meetingsTables(const MeetingsReport& report, const std::string& serviceBaseUrl);
std::string meetingsJson(const MeetingsReport& report);

// {"date": ..., "meetings": [{"link": ..., "name": ..., "races": [{"raceNo":
// ..., "time": ..., "trackName": ..., "length": ..., "address": ...,
// "error": null or text, "runners": ..., "tips": ..., "breakdown": ...}]}]}
// With `chances`, every race also has "chances" as race's JSON has it.
std::string sheetJson(const MeetingSheet& sheet, const ChanceSource* chances = nullptr);

}  // namespace placewise
