// The key-value reading of placewise.conf files, shared by the settings
// that need address checks (and so libcurl) and those that do not.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace placewise {

using SettingsValues = std::map<std::string, std::string, std::less<>>;
using ReadFiles = std::vector<std::pair<std::filesystem::path, SettingsValues>>;

// The values of each file that exists, in order; a file that cannot be read
// is reported and passed over.
ReadFiles readFiles(const std::vector<std::filesystem::path>& files, std::ostream& errors);

}  // namespace placewise
