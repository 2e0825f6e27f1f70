// Reading placewise.conf and checking its addresses.
#include "service/settings.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "placewise_config.hpp"
#include "service/addresses.hpp"

namespace placewise {
namespace {

constexpr const char* kServiceKey = "ServiceBaseUrl";
constexpr const char* kSiteKey = "SiteBaseUrl";
constexpr const char* kResultsPathKey = "ResultsPath";

using Values = std::map<std::string, std::string, std::less<>>;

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
Values generalValues(std::istream& in) {
  Values values;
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

struct UrlHandle {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};

// The address as libcurl normalises it (scheme in lower case, a path of at
// least "/"), when it is http or https with a host and nothing after the path.
std::optional<std::string> normalisedWebAddress(std::string_view value) {
  for (const char c : value)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return std::nullopt;
  const std::unique_ptr<CURLU, UrlHandle> url(curl_url());
  if (!url || value.empty() || curl_url_set(url.get(), CURLUPART_URL, std::string(value).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  const auto part = [&url](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, 0) != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, CurlText> owned(text);
    return std::string(text);
  };
  const auto scheme = part(CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  if (!part(CURLUPART_HOST) || part(CURLUPART_QUERY) || part(CURLUPART_FRAGMENT)) return std::nullopt;
  return part(CURLUPART_URL);
}

// The environment variable's value when it names an absolute path.
std::optional<std::filesystem::path> absolutePathFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

using ReadFiles = std::vector<std::pair<std::filesystem::path, Values>>;

// The values of each file that exists, in order; a file that cannot be read
// is reported and passed over.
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

using Check = std::optional<std::string> (*)(std::string_view);

// What a refused value of `check` is not, for the report.
const char* refusal(Check check) {
  return check == resultsPathFrom ? "is not a path from / to /" : "is not an http or https address";
}

// The value `key` takes: the first file's that has it, checked; else built-in.
std::string chosenValue(const ReadFiles& read, const char* key, const std::string& builtIn, Check check,
                        std::ostream& errors) {
  for (const auto& [file, values] : read) {
    const auto found = values.find(key);
    if (found == values.end()) continue;
    if (auto accepted = check(found->second)) return *accepted;
    errors << file.string() << ": " << key << " \"" << found->second << "\" " << refusal(check) << "; using "
           << builtIn << '\n';
    return builtIn;
  }
  return builtIn;
}

}  // namespace

Settings builtInSettings() {
  return {config::kServiceBaseUrl, config::kSiteBaseUrl, std::string(kDefaultResultsPath)};
}

std::vector<std::filesystem::path> settingsFiles() {
  std::vector<std::filesystem::path> files;
  if (auto config = absolutePathFrom("XDG_CONFIG_HOME")) files.push_back(*config / "placewise/placewise.conf");
  else if (auto home = absolutePathFrom("HOME")) files.push_back(*home / ".config/placewise/placewise.conf");
  files.emplace_back("/etc/xdg/placewise/placewise.conf");
  return files;
}

Settings readSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  const auto read = readFiles(files, errors);
  const Settings builtIn = builtInSettings();
  return {chosenValue(read, kServiceKey, builtIn.serviceBaseUrl, serviceBaseUrlFrom, errors),
          chosenValue(read, kSiteKey, builtIn.siteBaseUrl, siteBaseUrlFrom, errors),
          chosenValue(read, kResultsPathKey, builtIn.resultsPath, resultsPathFrom, errors)};
}

std::string readServiceBaseUrl(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  return chosenValue(readFiles(files, errors), kServiceKey, builtInSettings().serviceBaseUrl, serviceBaseUrlFrom,
                     errors);
}

std::optional<std::string> serviceBaseUrlFrom(std::string_view value) {
  auto url = normalisedWebAddress(value);
  if (url) url->erase(url->find_last_not_of('/') + 1);
  return url;
}

std::optional<std::string> siteBaseUrlFrom(std::string_view value) {
  auto url = normalisedWebAddress(value);
  if (url && !url->ends_with('/')) *url += '/';
  return url;
}

std::optional<std::string> resultsPathFrom(std::string_view value) {
  if (value.empty()) return std::string();
  if (value.front() != '/' || value.back() != '/') return std::nullopt;
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
  };
  if (!std::all_of(value.begin(), value.end(), allowed)) return std::nullopt;
  if (value.find("/./") != std::string_view::npos || value.find("/../") != std::string_view::npos ||
      value.find("//") != std::string_view::npos)
    return std::nullopt;
  return std::string(value);
}

}  // namespace placewise
