// Reading placewise.conf and checking its addresses.
#include "service/settings.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "placewise_config.hpp"
#include "service/addresses.hpp"
#include "service/settings_file.hpp"

namespace placewise {
namespace {

constexpr const char* kServiceKey = "ServiceBaseUrl";
constexpr const char* kSiteKey = "SiteBaseUrl";
constexpr const char* kResultsPathKey = "ResultsPath";

// Deleter that lets a unique_ptr release the parsed address through curl_url_cleanup on every
// return path.
struct UrlHandle {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Text returned by curl_url_get belongs to libcurl and must go back through curl_free, not delete.
struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};

// The address as libcurl normalises it (scheme in lower case, a path of at
// least "/"), when it is http or https with a host and nothing after the path.
std::optional<std::string> normalisedWebAddress(std::string_view value) {
  // Any byte at or below a space, or DEL, refuses the value before libcurl parses it, so addresses
  // with whitespace or control characters never get through.
  for (const char c : value)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return std::nullopt;
  const std::unique_ptr<CURLU, UrlHandle> url(curl_url());
  if (!url || value.empty() || curl_url_set(url.get(), CURLUPART_URL, std::string(value).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  // Yields nothing when libcurl reports the part absent; the string is copied before `owned` frees
  // libcurl's text.
  const auto part = [&url](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, 0) != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, CurlText> owned(text);
    return std::string(text);
  };
  const auto scheme = part(CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  // A query or fragment refuses the address even when empty, since libcurl still reports the part.
  if (!part(CURLUPART_HOST) || part(CURLUPART_QUERY) || part(CURLUPART_FRAGMENT)) return std::nullopt;
  return part(CURLUPART_URL);
}

using Check = std::optional<std::string> (*)(std::string_view);

// What a refused value of `check` is not, for the report.
const char* refusal(Check check) {
  // The message is chosen by comparing function pointers: any check other than resultsPathFrom
  // counts as an address check.
  return check == resultsPathFrom ? "is not a path from / to /" : "is not an http or https address";
}

// The value `key` takes: the first file's that has it, checked; else built-in.
std::string chosenValue(const ReadFiles& read, const char* key, const std::string& builtIn, Check check,
                        std::ostream& errors) {
  // Only the first file holding the key is consulted: a bad value there falls back to the
  // built-in, and later files are not tried.
  for (const auto& [file, values] : read) {
    const auto found = values.find(key);
    if (found == values.end()) continue;
    if (auto accepted = check(found->second)) return *accepted;
    errors << file.string() << ": " << key << " \"" << shownValue(found->second) << "\" " << refusal(check) << "; using "
           << builtIn << '\n';
    return builtIn;
  }
  return builtIn;
}

}  // namespace

Settings builtInSettings() {
  return {config::kServiceBaseUrl, config::kSiteBaseUrl, std::string(kDefaultResultsPath)};
}

Settings readSettings(const std::vector<std::filesystem::path>& files, std::ostream& errors) {
  const auto read = readFiles(files, errors);
  const Settings builtIn = builtInSettings();
  // A braced list evaluates left to right, so refusals are reported in key order: service, site,
  // results path.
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
  // Cuts every trailing slash, including the bare "/" libcurl gives a host-only address, leaving
  // scheme and host.
  if (url) url->erase(url->find_last_not_of('/') + 1);
  return url;
}

std::optional<std::string> siteBaseUrlFrom(std::string_view value) {
  auto url = normalisedWebAddress(value);
  // libcurl's path is at least "/", so most addresses already end in a slash and are left as they
  // are.
  if (url && !url->ends_with('/')) *url += '/';
  return url;
}

std::optional<std::string> resultsPathFrom(std::string_view value) {
  // Empty is accepted and means no results path.
  if (value.empty()) return std::string();
  if (value.front() != '/' || value.back() != '/') return std::nullopt;
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
  };
  if (!std::all_of(value.begin(), value.end(), allowed)) return std::nullopt;
  // Because the value starts and ends with "/", each segment is bounded by slashes, so these
  // substring checks catch "." and ".." segments and empty ones anywhere.
  if (value.find("/./") != std::string_view::npos || value.find("/../") != std::string_view::npos ||
      value.find("//") != std::string_view::npos)
    return std::nullopt;
  return std::string(value);
}

}  // namespace placewise
