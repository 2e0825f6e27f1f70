// libcurl behind InternetTransfer: protocols, time and size limits, cancel.
#include "service/transfer.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace placewise {
namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  std::size_t limit;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > sink->limit) {
    sink->tooLarge = true;
    return 0;
  }
  sink->body.append(data, n);
  return n;
}

// What ends a running transfer: this object's Cancel, or the caller's flag.
struct StopFlags {
  const std::atomic<bool>& cancelled;
  const std::atomic<bool>* abandoned;
  bool raised() const { return cancelled.load() || (abandoned && abandoned->load()); }
};

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const StopFlags*>(user)->raised() ? 1 : 0;
}

// Seconds as a person reads them: "30 s", "0.5 s".
std::string seconds(long ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  return text;
}

// Bytes in the largest whole unit: "16 MiB", "256 KiB", "100 bytes".
std::string byteSize(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// The standard words for the statuses a server is likely to answer.
std::string statusWords(long status) {
  static const std::map<long, const char*> words = {
      {400, "Bad Request"},          {401, "Unauthorized"},        {403, "Forbidden"},
      {404, "Not Found"},            {405, "Method Not Allowed"},  {408, "Request Timeout"},
      {410, "Gone"},                 {429, "Too Many Requests"},   {500, "Internal Server Error"},
      {501, "Not Implemented"},      {502, "Bad Gateway"},         {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  const auto found = words.find(status);
  return found == words.end() ? std::string() : std::string(" (") + found->second + ")";
}

// Every message is the reason in plain words, ": ", then the address.
TransferError errorFor(CURLcode code, CURL* h, const Sink& sink, bool cancelled, const TransferLimits& limits,
                       const std::string& url) {
  using Kind = TransferError::Kind;
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return {Kind::TooLarge, "the answer is larger than the size limit of " + byteSize(limits.maxBodyBytes) + ": " + url};
  if (cancelled) return {Kind::Cancelled, "cancelled: " + url};
  if (code == CURLE_OPERATION_TIMEDOUT) {
    curl_off_t connected = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
    return {Kind::Timeout, connected == 0
                               ? "timed out: no connection within " + seconds(limits.connectTimeoutMs) + ": " + url
                               : "timed out: no whole answer within " + seconds(limits.totalTimeoutMs) + ": " + url};
  }
  if (code == CURLE_UNSUPPORTED_PROTOCOL)
    return {Kind::BadAddress, "refused: only http and https addresses are fetched, redirects included: " + url};
  if (code == CURLE_URL_MALFORMAT) return {Kind::BadAddress, "malformed address: " + url};
  if (code == CURLE_COULDNT_CONNECT) return {Kind::Network, "the server could not be reached: " + url};
  if (code == CURLE_COULDNT_RESOLVE_HOST) return {Kind::Network, "the server's name could not be found: " + url};
  if (code == CURLE_PARTIAL_FILE) return {Kind::Network, "the answer was cut short: " + url};
  if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR)
    return {Kind::Network, "the connection broke off: " + url};
  return {Kind::Network, std::string(curl_easy_strerror(code)) + ": " + url};
}

}  // namespace

void InternetTransfer::Cancel() { cancelled_ = true; }

std::string InternetTransfer::fetchBytes(const std::string& url, const std::atomic<bool>* abandoned) {
  initCurlOnce();
  cancelled_ = false;
  const StopFlags stop{cancelled_, abandoned};
  if (stop.raised()) throw TransferError(TransferError::Kind::Cancelled, "cancelled: " + url);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw TransferError(TransferError::Kind::Network, "cannot start a transfer");
  Sink sink{{}, limits_.maxBodyBytes};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, limits_.maxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Placewise/1.0");
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) throw errorFor(code, h, sink, stop.raised(), limits_, url);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400)
    throw TransferError(TransferError::Kind::HttpStatus,
                        "the server answered with HTTP status " + std::to_string(status) + statusWords(status) + ": " + url,
                        status);
  return std::move(sink.body);
}

}  // namespace placewise
