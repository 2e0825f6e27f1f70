// libcurl behind InternetTransfer: protocols, time and size limits, cancel,
// and connections kept open between transfers to the same host.
#include "service/transfer.hpp"

#include <curl/curl.h>

#include <chrono>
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

// Whether a time limit that ran out after `elapsed` was the connect limit:
// only a connect limit shorter than the total one can run out first, and
// the two are told apart by which of them the time lies nearer to.
bool connectRanOut(const TransferLimits& limits, std::chrono::milliseconds elapsed) {
  return limits.connectTimeoutMs < limits.totalTimeoutMs &&
         elapsed.count() < (limits.connectTimeoutMs + limits.totalTimeoutMs) / 2;
}

// The kind of a failed transfer, from libcurl's code; curl's own text is
// kept only as the detail of kinds that have no words of their own.
LoadFailure failureOf(CURLcode code, CURL* h, const Sink& sink, bool cancelled, const std::string& url,
                      const TransferLimits& limits, std::chrono::milliseconds elapsed) {
  using Kind = FailureKind;
  const auto limit = [](long value) { return static_cast<std::uint64_t>(value); };
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return {Kind::TooLarge, limits.maxBodyBytes, 0, "response larger than the size limit"};
  if (cancelled) return {Kind::Cancelled, 0, 0, "transfer cancelled"};
  if (code == CURLE_OPERATION_TIMEDOUT && connectRanOut(limits, elapsed))
    return {Kind::ConnectTimedOut, limit(limits.connectTimeoutMs), 0, "timed out"};
  if (code == CURLE_OPERATION_TIMEDOUT) return {Kind::TimedOut, limit(limits.totalTimeoutMs), 0, "timed out"};
  if (answerIsNotHttp(code, h, url)) return {Kind::NotHttp, 0, 0, "the server's answer is not HTTP"};
  const char* curlText = curl_easy_strerror(code);
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return {Kind::Refused, 0, 0, "refused: only http and https addresses are fetched, redirects included"};
    case CURLE_URL_MALFORMAT: return {Kind::BadAddress, 0, 0, "malformed address"};
    case CURLE_COULDNT_CONNECT: return {Kind::CannotConnect, 0, 0, curlText};
    case CURLE_COULDNT_RESOLVE_HOST: return {Kind::AddressNotFound, 0, 0, curlText};
    case CURLE_TOO_MANY_REDIRECTS: return {Kind::TooManyRedirects, limit(limits.maxRedirects), 0, curlText};
    case CURLE_PARTIAL_FILE: return {Kind::CutShort, 0, 0, curlText};
    case CURLE_GOT_NOTHING: return {Kind::NothingSent, 0, 0, curlText};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return {Kind::ConnectionBroke, 0, 0, curlText};
    default: return {Kind::Other, 0, 0, curlText};
  }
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
  if (stop.raised()) throw TransferError(FailureKind::Cancelled, "transfer cancelled", addressForDisplay(url));
  const HandlePool::Lent curl;
  if (!curl.handle) throw TransferError(FailureKind::Other, "cannot start a transfer");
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
  const auto began = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    throw TransferError(failureOf(code, h, sink, stop.raised(), url, limits_, elapsed), addressForDisplay(url));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400)
    throw TransferError({FailureKind::ServiceStatus, 0, status, "HTTP status " + std::to_string(status)},
                        addressForDisplay(url));
  const char* contentType = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
  return {std::move(sink.body), contentType ? contentType : ""};
}

}  // namespace placewise
