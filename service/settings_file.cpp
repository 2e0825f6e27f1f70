// Reading placewise.conf as INI text, and the record's two settings.
#include "service/settings_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "service/settings.hpp"

namespace placewise {
namespace {

constexpr const char* kRecordFileKey = "RecordFile";
constexpr const char* kRecordKey = "Record";

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A value in double quotes loses them and its escapes; others stay as written.
std::string unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string out;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// The key-value pairs of the [General] section and of the lines before any
// section; the first of two equal keys counts.
SettingsValues generalValues(std::istream& in) {
  SettingsValues values;
  bool general = true;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    std::string_view text = line;
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text = trimmed(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      general = text == "[General]";
      continue;
    }
    const auto equals = text.find('=');
    if (!general || equals == std::string_view::npos) continue;
    values.emplace(trimmed(text.substr(0, equals)), unquoted(trimmed(text.substr(equals + 1))));
  }
  return values;
}

// The first file's value of `key`, with that file.
const std::pair<const std::filesystem::path*, const std::string*> firstValue(const ReadFiles& read, const char* key) {
  for (const auto& [file, values] : read) {
    const auto found = values.find(key);
    if (found != values.end()) return {&file, &found->second};
  }
  return {nullptr, nullptr};
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The environment variable's value when it names an absolute path.
std::optional<std::filesystem::path> absolutePathFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::vector<std::filesystem::path> settingsFiles() {
  std::vector<std::filesystem::path> files;
  if (auto config = absolutePathFrom("XDG_CONFIG_HOME")) files.push_back(*config / "placewise/placewise.conf");
  else if (auto home = absolutePathFrom("HOME")) files.push_back(*home / ".config/placewise/placewise.conf");
  files.emplace_back("/etc/xdg/placewise/placewise.conf");
  return files;
}

ReadFiles readFiles(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  ReadFiles read;
  for (const auto& file : files) {
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) continue;
    std::ifstream in(file, std::ios::binary);
    if (in) read.emplace_back(file, generalValues(in));
    else errors << file.string() << ": cannot read: " << std::strerror(errno) << '\n';
  }
  return read;
}

RecordSettings readRecordSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  const ReadFiles read = readFiles(files, errors);
  RecordSettings settings;
  if (const auto [file, value] = firstValue(read, kRecordFileKey); value) {
    if (!value->empty() && value->front() == '/') settings.file = std::filesystem::path(*value);
    else errors << file->string() << ": RecordFile \"" << *value << "\" is not an absolute path; using the default\n";
  }
  if (const auto [file, value] = firstValue(read, kRecordKey); value) {
    const std::string word = lowered(*value);
    if (word == "false" || word == "0" || word == "no" || word == "off") settings.enabled = false;
    else if (word != "true" && word != "1" && word != "yes" && word != "on")
      errors << file->string() << ": Record \"" << *value << "\" is not true or false; recording stays on\n";
  }
  return settings;
}

}  // namespace placewise
