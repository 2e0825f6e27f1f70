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

// The values of each file that exists, in order; a file that cannot be read,
// or is not a regular file of at most 64 KiB, is reported and passed over.
// A file is opened without blocking and looked at through the open
// descriptor, so a FIFO, a device or a file swapped after a look is never
// waited on or read without end.
ReadFiles readFiles(const std::vector<std::filesystem::path>& files, std::ostream& errors);

// A bad value as a warning shows it: a password hidden, its first 200
// characters, control characters escaped.
std::string shownValue(const std::string& value);

}  // namespace placewise
