// The chances commands. Each opens the record once; a record that cannot be
// read is said on standard error with exit status 1, as the record's other
// commands do.
#include "tools/cli_chances.hpp"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "chances/race_chances.hpp"
#include "chances/value.hpp"
#include "readers/numeric_value.hpp"
#include "record/figure_text.hpp"
#include "tools/cli_chances_output.hpp"
#include "tools/cli_record.hpp"

namespace placewise {
namespace {

// Every message goes to standard error under the program's name.
void say(const std::string& what) { std::cerr << "placewise-cli: " << what << '\n'; }

}  // namespace

int runChancesFit() {
  try {
    RecordStore store(cliRecordFile());
    // The fit is stamped with the current time in seconds.
    const StoredFit fit = fitChances(store, static_cast<std::int64_t>(std::time(nullptr)));
    std::cout << fitSummaryLine(fit) << '\n';
    // Status 0 only when the output could be written; a RecordError gives 1, any other exception
    // is not caught here.
    return std::cout.flush() ? 0 : 1;
  } catch (const RecordError& e) {
    say(e.what());
  }
  return 1;
}

int runChancesReport(const ChancesCommand& command, OutputForm form) {
  try {
    // Opened for reading only, as a report changes nothing.
    RecordStore store(cliRecordFile(), RecordAccess::Read);
    std::cout << chancesReportOutput(chancesReport(store, {command.filter, {command.fourPlaces}, false}), form);
    return std::cout.flush() ? 0 : 1;
  } catch (const RecordError& e) {
    say(e.what());
  }
  return 1;
}

std::optional<double> eachWayFraction(const std::string& text) {
  // Only these exact spellings match; no spaces are trimmed, so " 1/4" or "0.250" give nothing.
  if (text == "1/4" || text == "\u00bc" || text == "0.25") return 0.25;
  if (text == "1/5" || text == "\u2155" || text == "0.2") return 0.2;
  return std::nullopt;
}

int runValue(const ValueCommand& command, OutputForm form) {
  const std::optional<double> fraction = eachWayFraction(command.fraction);
  const std::optional<EachWayValue> value =
      fraction ? betValue(command.chance, command.placeChance.value_or(command.chance), command.price,
                          command.placePrice, *fraction)
               : std::nullopt;
  // An unknown fraction and values betValue refuses share one message and status 2, apart from the
  // status 1 of a failed write.
  if (!value) {
    say("chances are from 0 to 1, prices above 1, the fraction 1/4 or 1/5");
    return 2;
  }
  std::cout << valueOutput(command, *value, form);
  return std::cout.flush() ? 0 : 1;
}

std::optional<ChanceSource> recordedChanceSource() {
  try {
    RecordStore store(cliRecordFile(), RecordAccess::Read);
    return ChanceSource{latestFit(store), racesWithResults(store)};
  } catch (const RecordError& e) {
    // A record that is not there gives an empty source, no fit and zero races, so output goes on
    // without chances; any other failure is reported and gives nothing.
    if (e.kind() == RecordError::Kind::Missing) return ChanceSource{};
    say("no chances: " + std::string(e.what()));
  }
  return std::nullopt;
}

ExtraCsvColumns chanceCsvColumns(const ChanceSource* chances) {
  // The three headers are always present; cells are added only when there is a fit.
  ExtraCsvColumns columns{{"Chance", "Place chance", "Price"}, {}};
  if (!chances || !chances->fit) return columns;
  // The lambda keeps the pointer, so the ChanceSource must outlive the returned columns.
  columns.runnerCells = [chances](const RaceReport& report) {
    const ShownChances shown = chances->chancesOf(report);
    std::vector<std::vector<std::string>> cells(report.runners.size());
    for (std::size_t r = 0; r < report.runners.size(); ++r) {
      // Runners are matched by the number in their row text; one with no chance keeps an empty
      // cell list.
      const RunnerChance* runner = shown.of(static_cast<int>(numericValue(report.runners[r].rowText)));
      if (runner) cells[r] = {fixedText(runner->win, 4), fixedText(runner->place, 4), fixedText(ratedPrice(runner->win), 2)};
    }
    return cells;
  };
  return columns;
}

}  // namespace placewise
