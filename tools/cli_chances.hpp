// placewise-cli's chances: the fit stored in the record (chances fit), the
// walk-forward report (chances report), the value of a bet at a
// bookmaker's price (value), and the chances added to race and sheet output.
#pragma once

#include <optional>
#include <string>

#include "record/chance_record.hpp"
#include "record/report.hpp"
#include "tips/meeting_sheet.hpp"
#include "tools/cli_commands.hpp"

namespace placewise {

struct ChancesCommand {
  RecordFilter filter;  // the race days judged
  bool fourPlaces = false;
};

int runChancesFit();
int runChancesReport(const ChancesCommand& command, OutputForm form);

struct ValueCommand {
  double chance = 0.0;
  std::optional<double> placeChance;  // default: the win chance
  double price = 0.0;
  std::optional<double> placePrice;
  std::string fraction = "1/4";       // of the odds, when no place price is given
};
int runValue(const ValueCommand& command, OutputForm form);

// "1/4" or "1/5" (also "¼", "⅕", "0.25", "0.2") as a share; nothing for anything else.
std::optional<double> eachWayFraction(const std::string& text);

// The record's latest fit and how many races with results it holds, read
// without making a record that is not there: race and sheet output show
// the chances with them. Nothing when the record cannot be read.
struct ChanceSource {
  std::optional<StoredFit> fit;
  int racesWithResults = 0;
  ShownChances chancesOf(const RaceReport& report) const { return shownChances(fit, racesWithResults, report); }
};
std::optional<ChanceSource> recordedChanceSource();

// The CSV columns "Chance", "Place chance" (shares from 0 to 1) and
// "Price" (1/p, two decimals) of each runner able to start, from
// `chances`; the columns are there, empty, without a fit or a record.
ExtraCsvColumns chanceCsvColumns(const ChanceSource* chances);

}  // namespace placewise
