// The chances as placewise-cli prints them: the walk-forward report and the
// value of a bet as tables, JSON (one object on one line) or CSV.
#pragma once

#include <string>

#include "chances/value.hpp"
#include "record/chance_record.hpp"
#include "tools/cli_chances.hpp"
#include "tools/cli_commands.hpp"

namespace placewise {

std::string chancesReportOutput(const ChancesReport& report, OutputForm form);

std::string valueOutput(const ValueCommand& command, const EachWayValue& value, OutputForm form);

}  // namespace placewise
