// A meeting sheet: every race of one or more meetings with its three tips
// and the breakdown of every rating, or the reason a race has none; and its
// two exports, plain tab-separated text (for the clipboard and the
// terminal) and CSV (one row per runner).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "readers/text.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// One race as the race list shows it.
struct RaceListing {
  Text link, raceNo, time, trackName, length;
};

// The meeting a race list was made from, as the meeting selection page
// gives it: the day's date text ("12/12/2026"), the meeting's link code
// ("m12") and its whole name ("Moonee Valley").
struct ListedMeeting {
  Text date, link, name;
};

enum class SheetRaceState { Waiting, Loading, Done, Cancelled };

struct SheetRace {
  RaceListing listing;
  std::string address;  // the race form page's address
  SheetRaceState state = SheetRaceState::Waiting;
  std::string error;    // why the race has no tips, in plain words; empty when it has
  RaceReport report;    // what its page gave; empty when it could not be loaded
  Text pageText;        // the page text the report was made from, for the record
};

struct SheetMeeting {
  Text link, name;
  std::vector<SheetRace> races;
};

struct MeetingSheet {
  Text date;
  std::vector<SheetMeeting> meetings;
};

// A row of the sheet: "Race #.", "Time", "Track Name", "Length", then each
// tip's name and Win ("2.  Bravo", "51%"). A race without tips gives its
// reason (or "waiting", "loading") in the first tip's cell, the rest empty.
constexpr std::size_t kSheetColumns = 10;
const std::array<TextView, kSheetColumns>& sheetColumnHeaders();
std::array<Text, kSheetColumns> sheetRowCells(const SheetRace& race);

// "6 of 9 races"
Text sheetProgressText(std::size_t done, std::size_t total);

// The shortest decimal text that reads back as the same single-precision
// value: 3.8, 57.15, 10000.
std::string figureText(float value);

// The sheet as tab-separated lines: the date, then per meeting its link and
// name, the column headers and one row per race; meetings apart by an
// empty line. Cells as tableCell writes them.
std::string sheetText(const MeetingSheet& sheet);

// Columns a caller adds after the sheet's own in its CSV: their headers,
// and for a race the cells of each runner row, in list order. A row the
// cells leave out, or a short one, has those columns empty.
struct ExtraCsvColumns {
  std::vector<std::string> headers;
  std::function<std::vector<std::vector<std::string>>(const RaceReport&)> runnerCells;
};

// RFC 4180 CSV in UTF-8, lines ended by CR LF: a header, then one row per
// runner with its race, its breakdown and its tip (1st, 2nd, 3rd) and Win,
// then the extra columns; a race without runners gives one row with its
// reason.
std::string sheetCsv(const MeetingSheet& sheet, const ExtraCsvColumns& extra = {});

}  // namespace placewise
