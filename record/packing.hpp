// How the record keeps a race's larger parts in a few bytes: the runners
// with their breakdown and the tip rows as one packed text, and the page
// text, each compressed with zlib.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tips/race_report.hpp"

namespace placewise {

// zlib's deflate of `bytes`, after a 4-byte length of the original. A
// `dictionary` (text that `bytes` likely repeats) makes a small text
// smaller; the same dictionary is needed to unpack it.
std::string compressed(std::string_view bytes, std::string_view dictionary = {});
// The original bytes; nothing for bytes that are not compressed's, or
// would unpack to more than 64 MiB.
std::optional<std::string> decompressed(std::string_view bytes, std::string_view dictionary = {});

// The markup that race form pages share, as the dictionary of kept pages.
// Pages kept with it are read back with it: it never changes.
std::string_view racePageDictionary();

// The runners, their ratings, the tip rows and the race's figures.
std::string packedReport(const RaceReport& report);
std::optional<RaceReport> unpackedReport(std::string_view packed);

// What re-rating needs of the runners: the row text, form, weight and
// barrier of each, packed as a report's runners (names left out).
std::string packedRatingInputs(const std::vector<RunnerRow>& runners);

// The runner rows of a packed report or of packed rating inputs.
std::optional<std::vector<RunnerRow>> unpackedRunners(std::string_view packed);

// Tip rows alone.
std::string packedTips(const std::vector<TipRow>& tips);
std::optional<std::vector<TipRow>> unpackedTips(std::string_view packed);

}  // namespace placewise
