// One list of columns and one way of filling a race's cells, for both forms.
#include "record/race_table.hpp"

#include "tips/table_cells.hpp"

namespace placewise {
namespace {

// Thirteen headers whose order must match the cells raceCells builds: five of the race, three
// tips, the finish, the starters and three placed.
constexpr const char* kRaceColumns[] = {"date", "meeting", "race", "track", "metres", "tip 1", "tip 2", "tip 3",
                                        "finish", "starters", "tip 1 placed", "tip 2 placed", "tip 3 placed"};

// Three states: "yes", "no", or empty when tipPlaced gives no answer.
std::string placedText(const std::optional<bool>& placed) { return placed ? (*placed ? "yes" : "no") : ""; }

std::vector<std::string> raceCells(const RaceLine& race, const PlaceTerms& terms) {
  std::vector<std::string> cells = {race.date, race.meetingName, std::to_string(race.raceNo), race.trackName,
                                    std::to_string(race.metres)};
  // Always three tip cells, so every row has thirteen cells: tips {3, 7} give "3 name", "7 name"
  // and an empty cell, and a tip without a name reads "3 ".
  for (std::size_t k = 0; k < 3; ++k)
    cells.push_back(k < race.tips.size()
                        ? std::to_string(race.tips[k]) + " " + (k < race.tipNames.size() ? race.tipNames[k] : "")
                        : "");
  // Without a result both the finish and starters cells are empty.
  cells.push_back(race.result ? placingsText(*race.result) : "");
  cells.push_back(race.result ? std::to_string(race.result->starters) : "");
  for (int k = 0; k < 3; ++k) cells.push_back(placedText(tipPlaced(race, k, terms)));
  return cells;
}

std::string racesText(const std::vector<RaceLine>& races, const PlaceTerms& terms, bool csv) {
  const char* apart = csv ? "," : "\t";
  const char* end = csv ? "\r\n" : "\n";
  std::string out;
  // Header names are written as they are; only the race cells go through the guards.
  for (const char* column : kRaceColumns) out += std::string(out.empty() ? "" : apart) + column;
  out += end;
  for (const RaceLine& race : races) {
    const std::vector<std::string> cells = raceCells(race, terms);
    for (std::size_t k = 0; k < cells.size(); ++k)
      out += (k > 0 ? apart : "") + (csv ? guardedCsvField(cells[k]) : tableCell(fromUtf8(cells[k])));
    out += end;
  }
  return out;
}

}  // namespace

std::string racesCsv(const std::vector<RaceLine>& races, const PlaceTerms& terms) {
  return racesText(races, terms, true);
}

std::string racesTsv(const std::vector<RaceLine>& races, const PlaceTerms& terms) {
  return racesText(races, terms, false);
}

}  // namespace placewise
