// Addresses in messages, read with curl's URL parser. Apart from the
// composition in addresses.cpp so that a program composing addresses does
// not need libcurl.
#include <curl/curl.h>

#include <memory>

#include "service/addresses.hpp"

namespace placewise {
namespace {

// Everything between the scheme's "://" and the last "@" of what follows it
// up to the path, for an address curl cannot read.
std::string withoutUserInfo(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return url;
  const std::size_t hostStart = start + 3;
  const std::size_t pathStart = url.find_first_of("/?#", hostStart);
  const std::size_t at = url.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
  if (at == std::string::npos || at < hostStart) return url;
  return url.substr(0, hostStart) + "***" + url.substr(at);
}

}  // namespace

std::string addressForDisplay(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return withoutUserInfo(url);
  char* password = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_OK) return url;
  curl_free(password);
  char* shown = nullptr;
  if (curl_url_set(parsed.get(), CURLUPART_PASSWORD, "***", 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_URL, &shown, 0) != CURLUE_OK)
    return withoutUserInfo(url);
  std::string result(shown);
  curl_free(shown);
  return result;
}

}  // namespace placewise
