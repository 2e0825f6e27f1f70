// What placewise-cli shows for a saved page: a race's runner rows and tips,
// or the dates, meetings and races of a meeting selection page, read the
// way the window reads them.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "readers/text.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// One race list row: link, race number, time, track name, length.
using RaceListRow = std::array<Text, 5>;

struct MeetingReport {
  Text link, name;
  std::optional<Text> entry;  // the meeting box entry; none for an empty name
  std::vector<RaceListRow> races;
};

struct MeetingsReport {
  std::vector<Text> dates;  // the dates offered, the last one selected
  int selectedDateIndex = 0;
  std::vector<MeetingReport> meetings;
};

// Scans a meeting selection page on fresh tables; a scan that stops
// part-way leaves what it stored, and that is what is reported.
MeetingsReport meetingsReport(Text pageText);

}  // namespace placewise
