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

// zlib's deflate of `bytes`, after a 4-byte length of the original.
std::string compressed(std::string_view bytes);
// The original bytes; nothing for bytes that are not compressed's, or
// would unpack to more than 64 MiB.
std::optional<std::string> decompressed(std::string_view bytes);

// The runners, their ratings, the tip rows and the race's figures.
std::string packedReport(const RaceReport& report);
std::optional<RaceReport> unpackedReport(std::string_view packed);

// Only the runner rows of a packed report (for re-rating).
std::optional<std::vector<RunnerRow>> unpackedRunners(std::string_view packed);

// Tip rows alone.
std::string packedTips(const std::vector<TipRow>& tips);
std::optional<std::vector<TipRow>> unpackedTips(std::string_view packed);

}  // namespace placewise
