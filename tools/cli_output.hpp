// placewise-cli's two output forms: tab-separated tables under the lists'
// column headers, or one JSON object. Both are UTF-8.
#pragma once

#include <string>

#include "tools/cli_reports.hpp"

namespace placewise {

std::string raceTables(const RaceReport& report);
std::string raceJson(const RaceReport& report);
std::string meetingsTables(const MeetingsReport& report);
std::string meetingsJson(const MeetingsReport& report);

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string jsonString(TextView text);

}  // namespace placewise
