// libcurl behind InternetTransfer: protocols, time and size limits, cancel,
// and connections kept open between transfers to the same host.
#include "service/transfer.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

#include "service/addresses.hpp"

namespace placewise {
namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Transfer handles kept between transfers, each with the connections it
// left open: a sheet's pages, fetched one after another or several at once,
// go over connections earlier pages to the same host opened instead of each
// opening its own. A handle serves one transfer at a time, so no connection
// is ever used by two threads. Never destroyed: transfers abandoned on
// other threads may still give their handles back while the program ends.
class HandlePool {
 public:
  using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

  static HandlePool& shared() {
    static HandlePool* pool = new HandlePool;
    return *pool;
  }

  // A kept handle with its options back to their defaults, or a new one.
  Handle take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        Handle handle = std::move(idle_.back());
        idle_.pop_back();
        curl_easy_reset(handle.get());
        return handle;
      }
    }
    return Handle(curl_easy_init(), curl_easy_cleanup);
  }

  void giveBack(Handle handle) {
    std::lock_guard lock(mutex_);
    if (handle && idle_.size() < kKept) idle_.push_back(std::move(handle));
  }

  // A handle taken for one transfer and given back when it ends, however
  // it ends.
  struct Lent {
    Handle handle = HandlePool::shared().take();
    Lent() = default;
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    ~Lent() { HandlePool::shared().giveBack(std::move(handle)); }
  };

 private:
  // As many as the most pages loaded at once.
  static constexpr std::size_t kKept = 8;
  std::mutex mutex_;
  std::vector<Handle> idle_;
};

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

// An http or https address answered with something else: curl refuses a
// reply without an HTTP status line as an unsupported protocol, before any
// response code is known, and reports a garbled one as a weird reply.
bool answerIsNotHttp(CURLcode code, CURL* h, const std::string& url) {
  if (code == CURLE_WEIRD_SERVER_REPLY) return true;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  const std::string scheme = url.substr(0, url.find("://"));
  return code == CURLE_UNSUPPORTED_PROTOCOL && status == 0 && (curl_strequal(scheme.c_str(), "http") ||
                                                                 curl_strequal(scheme.c_str(), "https"));
}

// Messages name the address with any password in it hidden.
TransferError errorFor(CURLcode code, CURL* h, const Sink& sink, bool cancelled, const std::string& url) {
  using Kind = TransferError::Kind;
  const std::string shown = addressForDisplay(url);
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return {Kind::TooLarge, "response larger than the size limit: " + shown};
  if (cancelled) return {Kind::Cancelled, "transfer cancelled: " + shown};
  if (code == CURLE_OPERATION_TIMEDOUT) return {Kind::Timeout, "timed out: " + shown};
  if (answerIsNotHttp(code, h, url)) return {Kind::Network, "the server's answer is not HTTP: " + shown};
  if (code == CURLE_UNSUPPORTED_PROTOCOL)
    return {Kind::BadAddress, "refused: only http and https addresses are fetched, redirects included: " + shown};
  if (code == CURLE_URL_MALFORMAT) return {Kind::BadAddress, "malformed address: " + shown};
  const std::string said = std::string(curl_easy_strerror(code)) + ": " + shown;
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) return {Kind::CannotConnect, said};
  return {Kind::Network, said};
}

}  // namespace

void InternetTransfer::Cancel() { cancelled_ = true; }

std::string InternetTransfer::fetchBytes(const std::string& url, const std::atomic<bool>* abandoned) {
  return fetchPage(url, abandoned).body;
}

FetchedPage InternetTransfer::fetchPage(const std::string& url, const std::atomic<bool>* abandoned) {
  initCurlOnce();
  cancelled_ = false;
  const StopFlags stop{cancelled_, abandoned};
  if (stop.raised()) throw TransferError(TransferError::Kind::Cancelled, "transfer cancelled: " + addressForDisplay(url));
  const HandlePool::Lent curl;
  if (!curl.handle) throw TransferError(TransferError::Kind::Network, "cannot start a transfer");
  Sink sink{{}, limits_.maxBodyBytes};
  CURL* h = curl.handle.get();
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
  if (code != CURLE_OK) throw errorFor(code, h, sink, stop.raised(), url);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400)
    throw TransferError(TransferError::Kind::HttpStatus,
                        "HTTP status " + std::to_string(status) + ": " + addressForDisplay(url), status);
  const char* contentType = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
  return {std::move(sink.body), contentType ? contentType : ""};
}

}  // namespace placewise
