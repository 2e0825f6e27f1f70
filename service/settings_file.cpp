// Reading placewise.conf as INI text, and the record's two settings.
#include "service/settings_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "service/addresses.hpp"
#include "service/regular_file.hpp"
#include "service/settings.hpp"

namespace placewise {
namespace {

constexpr const char* kRecordFileKey = "RecordFile";
constexpr const char* kRecordKey = "Record";
// How much of a bad value a warning shows.
constexpr std::size_t kShownValueCharacters = 200;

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

// A settings file is a few lines; anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// The text of a settings file, or nothing when there is no such file or it
// is refused (reported on `errors`).
std::optional<std::string> settingsText(const std::filesystem::path& file, std::ostream& errors) {
  std::string text;
  const FileRead read = readRegularFile(file, kMaxSettingsBytes, text);
  switch (read.refusal) {
    case FileRefusal::None:
      return text;
    case FileRefusal::NotFound:
      return std::nullopt;
    case FileRefusal::Unreadable:
      errors << file.string() << ": cannot read: " << std::strerror(read.error) << "; passed over\n";
      return std::nullopt;
    case FileRefusal::NotRegularFile:
    case FileRefusal::TooLarge:
      break;
  }
  errors << file.string() << ": not a regular file of at most 64 KiB; passed over\n";
  return std::nullopt;
}

// The first `count` characters of UTF-8 text, with "..." when cut.
std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count)
      return std::string(text.substr(0, i)) + "...";
  return std::string(text);
}

// Control characters written out, so that none reaches a terminal: C0 and
// DEL as \xHH, C1 (U+0080 to U+009F, two bytes in UTF-8) as \u00HH.
std::string controlsEscaped(std::string_view text) {
  std::string out;
  char escaped[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      std::snprintf(escaped, sizeof escaped, "\\u00%02X", next);
      out += escaped;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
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
    if (auto text = settingsText(file, errors)) {
      std::istringstream in(std::move(*text));
      read.emplace_back(file, generalValues(in));
    }
  }
  return read;
}

std::string shownValue(const std::string& value) {
  return controlsEscaped(firstCharacters(passwordHidden(value), kShownValueCharacters));
}

RecordSettings readRecordSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  const ReadFiles read = readFiles(files, errors);
  RecordSettings settings;
  if (const auto [file, value] = firstValue(read, kRecordFileKey); value) {
    if (!value->empty() && value->front() == '/') settings.file = std::filesystem::path(*value);
    else errors << file->string() << ": RecordFile \"" << shownValue(*value) << "\" is not an absolute path; using the default\n";
  }
  if (const auto [file, value] = firstValue(read, kRecordKey); value) {
    const std::string word = lowered(*value);
    if (word == "false" || word == "0" || word == "no" || word == "off") settings.enabled = false;
    else if (word != "true" && word != "1" && word != "yes" && word != "on")
      errors << file->string() << ": Record \"" << shownValue(*value) << "\" is not true or false; recording stays on\n";
  }
  return settings;
}

}  // namespace placewise
