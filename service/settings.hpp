// The settings file placewise.conf: the base URLs of the form-guide service
// and of the maker's web site and the path of the service's results pages, read at start by the window program and the
// command-line tipper alike, so that an installed program can be pointed at
// another service without rebuilding.
//
// The file is INI text as QSettings writes it: `key=value` lines of the
// [General] section (or before any section), lines starting with ';' or '#'
// are comments, a value may stand in double quotes (with \" and \\ inside).
// Other sections and unknown keys are passed over.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace placewise {

struct Settings {
  std::string serviceBaseUrl;  // scheme and host, no trailing slash
  std::string siteBaseUrl;     // ends with a slash
  // The path of the service's results pages, from "/" to a final "/";
  // empty when the service publishes none.
  std::string resultsPath;
};

// The values compiled into the program.
Settings builtInSettings();

// The files looked at, in order: the user's (placewise/placewise.conf under
// $XDG_CONFIG_HOME, else under ~/.config), then the system's
// (/etc/xdg/placewise/placewise.conf).
std::vector<std::filesystem::path> settingsFiles();

// Reads `files` in order; for each key the first file that has it decides.
// A value that is not acceptable is reported on `errors`
// (one line naming the file, the key and the value, its password hidden,
// control characters escaped, cut after 200 characters) and the built-in
// value is used. A missing file is no error; one that exists but cannot be
// read, or is not a regular file of at most 64 KiB (a FIFO, a device, a link
// to either), is reported once and passed over without being waited on.
Settings readSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors);

// The service base URL alone, read and reported as readSettings does, for a
// program that has no use for the site's: its key is neither read nor
// reported.
std::string readServiceBaseUrl(const std::vector<std::filesystem::path>& files, std::ostream& errors);

// The record's settings: RecordFile, an absolute path to keep the record in
// instead of the default, and Record=false to record nothing. A value that
// cannot be used is reported on `errors` and the default is kept.
struct RecordSettings {
  std::optional<std::filesystem::path> file;  // none: the default file
  bool enabled = true;
};
RecordSettings readRecordSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors);

// An http or https address with a host and without query or fragment, in
// the form each setting keeps; nothing when the value is not acceptable.
std::optional<std::string> serviceBaseUrlFrom(std::string_view value);  // trailing slashes cut
std::optional<std::string> siteBaseUrlFrom(std::string_view value);     // one trailing slash
// Empty, or a path that begins and ends with "/" and holds only letters,
// digits, "-", ".", "_", "~" and "/", without a "." or ".." segment.
std::optional<std::string> resultsPathFrom(std::string_view value);

}  // namespace placewise
