// Generated pages of about a megabyte that scan to their end without a
// failure: a race page within 100 runner rows and a selection page within 50
// meetings of 50 races, made long by long texts and text outside the tables.
#pragma once

#include <string>

namespace placewise::bench {

// Both are plain ASCII with CR LF line ends, as the page fetcher saves them.
std::string generatedRacePage(std::size_t targetBytes);
std::string generatedSelectionPage(std::size_t targetBytes);

}  // namespace placewise::bench
