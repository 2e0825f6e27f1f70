// The record's report in words: the summary's lines and the breakdown
// table, each figure beside the chance that fits it, written by the one
// formatting of figure_text.hpp. The record window, placewise-cli's tables
// and the report's exports all show these, so a figure reads the same in
// each.
#pragma once

#include <string>
#include <vector>

#include "record/report.hpp"

namespace placewise {

// What every figure of a record too small to judge says.
constexpr const char* kTooFewRaces = "too few races to judge";

// One line of the summary: a label and its figures ("1st tip", "40.0%
// (2/5), ..."); a heading has no figures, an empty line neither.
struct SummaryLine {
  std::string label, figures;
  bool greyed = false;  // a figure of too few races to judge
};

std::vector<SummaryLine> summaryLines(const RecordReport& report);

// What the report left out: "2 without three tips, 1 that cannot be read".
std::string leftOutText(const RecordReport& report);

// What each figure of the summary means, for the summary's help.
std::string summaryHelp();

struct BreakdownColumn {
  std::string title;
  std::string counts;  // what the column counts, for its header's tooltip
};

struct BreakdownRow {
  std::vector<std::string> cells;  // one per column
  bool greyed = false;             // a group of too few races to judge
};

// The breakdown's columns: the group, the tip, then the place and the win
// strike rates each with its interval, chance, lift or p-value, and the
// profit of each way, win and place bets.
const std::vector<BreakdownColumn>& breakdownColumns();

// Four rows (1st, 2nd, 3rd and any tip) for all races, then for each
// track, distance band and field size; every cell of a column means the
// same in every row.
std::vector<BreakdownRow> breakdownRows(const RecordReport& report);

}  // namespace placewise
