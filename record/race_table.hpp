// The table of races as text: date, meeting, race, track, metres, the three
// tips, the finish, the starters and whether each tip placed. The command
// line prints it and the record window exports it; texts from pages pass
// through the table cell and CSV guards.
#pragma once

#include <string>
#include <vector>

#include "record/report.hpp"

namespace placewise {

// A CSV file: a header row, then one row a race, lines ended by CR LF; a
// cell that a spreadsheet would take as a formula is guarded.
std::string racesCsv(const std::vector<RaceLine>& races, const PlaceTerms& terms);

// The same as tab-separated lines for a terminal or the clipboard.
std::string racesTsv(const std::vector<RaceLine>& races, const PlaceTerms& terms);

}  // namespace placewise
