// Addresses read with curl's URL parser: shown in messages, or asked for
// their host. Apart from the composition in addresses.cpp so that a program
// that only composes addresses does not load libcurl.
#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "service/addresses.hpp"

namespace placewise {
namespace {

// Everything between the scheme's "://" and the last "@" of what follows it
// up to the path, for an address curl cannot read.
std::string withoutUserInfo(const std::string& url) {
  const std::optional<UserInfoSpan> user = userInfoSpan(url);
  return user ? url.substr(0, user->start) + "***" + url.substr(user->end) : url;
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

bool namesLoopbackHost(std::string_view url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  char* rawHost = nullptr;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK)
    return false;
  std::string host(rawHost);
  curl_free(rawHost);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace placewise
