// Loading the hand-written pages under fixtures/ the way the page fetcher
// saves a page: code-page bytes, every line ended by CR LF.
#pragma once

#include <string>

#include "readers/text.hpp"

namespace placewise::testing {

Text fixturePage(const std::string& name);

// The path of a fixture file.
std::string fixturePath(const std::string& name);

}  // namespace placewise::testing
