// The record's report and table of races as placewise-cli prints them:
// tab-separated tables, JSON (one object on one line) or CSV.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/report.hpp"
#include "tips/tip_engine.hpp"
#include "tools/cli_commands.hpp"

namespace placewise {

// A backtest's report also names its `weights`.
std::string reportOutput(const RecordReport& report, OutputForm form,
                         const std::optional<RatingWeights>& weights = std::nullopt);

std::string racesOutput(const std::vector<RaceLine>& races, const ReportOptions& options, OutputForm form);

// "2 without three tips, 1 that cannot be read"
std::string leftOutText(const RecordReport& report);
// "left out race 5 of Sunshine Coast on 2026-10-04: its kept runners cannot be read"
std::string unreadableRaceText(const UnreadableRace& race);

}  // namespace placewise
