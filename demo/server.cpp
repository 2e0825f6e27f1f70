// The stand-in service over cpp-httplib: routes the form-guide and site
// addresses to generated (or replayed) pages, applies the fault switch, keeps
// a request log, and takes fault changes from a loopback-only control address.
#include "demo/server.hpp"

#include "demo/guarded_server.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace placewise::demo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every answer carries this type except pages given their own through setPage.
constexpr const char* kHtmlType = "text/html; charset=windows-1252";
constexpr const char* kSelectionPath = "/cgi-bin/qmr/access.pl";
constexpr std::string_view kRacePrefix = "/cgi-bin/qmr/memdeliver.pl/";
constexpr std::string_view kResultPrefix = "/cgi-bin/qmr/results.pl/";
// A replay file larger than this is answered with 404 instead of being read into memory.
constexpr std::uintmax_t kMaxReplayBytes = 64u * 1024u * 1024u;
// The oversized body repeats one block of this size.
constexpr std::size_t kStreamChunk = 64 * 1024;

// Defaults to a 404 with the HTML type; found and setPage make it 200.
struct Answer {
  int status = 404;
  std::string body;
  std::string contentType = kHtmlType;
};

const std::pair<Fault, const char*> kFaultNames[] = {
    {Fault::None, "none"},         {Fault::Delay, "delay"},
    {Fault::ServerError, "500"},   {Fault::CutBody, "cut"},
    {Fault::Oversized, "oversized"}, {Fault::RedirectFile, "redirect-file"},
    {Fault::RedirectHost, "redirect-host"}, {Fault::HoldOpen, "hold-open"},
};

// localtime_r, the reentrant form, uses the local time zone. tm_year counts from 1900 and tm_mon
// from 0, hence the additions.
Date localToday() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return Date{std::chrono::year{parts.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(parts.tm_mon + 1)},
              std::chrono::day{static_cast<unsigned>(parts.tm_mday)}};
}

Answer found(std::string body) { return {200, std::move(body)}; }

Answer notFound() {
  return {404, "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>Not Found</H1></BODY></HTML>\r\n"};
}

// The query is taken from the raw target, not from parsed parameters, so "?qmr3" comes back as
// "qmr3" and is compared whole.
std::string queryOf(const httplib::Request& request) {
  auto mark = request.target.find('?');
  return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A day is made from its date alone, all its meetings at once, which takes
// longer than a page of it takes to send; the last few days asked for are
// kept, as a service keeps its pages, instead of made again for each page.
std::shared_ptr<const RaceDay> dayOf(Date date) {
  // Lookup and generation both run under the lock, so concurrent requests for a new day make it
  // only once. Once eight days are held, the one added first is dropped, even if it was asked for
  // recently. The returned shared_ptr keeps a day alive for a page being rendered after the day
  // has left the list.
  constexpr std::size_t kDaysKept = 8;
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const RaceDay>> kept;  // newest last
  std::lock_guard lock(mutex);
  const auto known = std::find_if(kept.begin(), kept.end(), [&](const auto& day) { return day->date == date; });
  if (known != kept.end()) return *known;
  if (kept.size() == kDaysKept) kept.erase(kept.begin());
  kept.push_back(std::make_shared<const RaceDay>(generateDay(date)));
  return kept.back();
}

Answer selectionAnswer(const std::string& query, Date today) {
  if (query.empty()) return found(renderSelectionPage(*dayOf(today), today));
  // Only an eight-character query is tried as a date; any other query, "qmr3" included, gets a
  // 404.
  std::optional<Date> date = query.size() == 8 ? parseDate(query) : std::nullopt;
  if (!date) return notFound();
  return found(renderSelectionPage(*dayOf(*date), today));
}

struct RaceAt {
  std::shared_ptr<const RaceDay> day;
  const Meeting* meeting = nullptr;
  const Race* race = nullptr;
};

// The race a "<code><race>.htm" page name points at: a six-digit code and a
// race number without a leading zero; nothing when there is no such race.
std::optional<RaceAt> raceOfPage(std::string_view page, Date today) {
  constexpr std::string_view kSuffix = ".htm";
  // The name must be longer than ten characters so that at least one race digit is left.
  // "1234567.htm" gives code "123456" and race 7, "12345612.htm" gives race 12, and "12345607.htm"
  // is refused for its leading zero.
  if (page.size() <= 6 + kSuffix.size() || !page.ends_with(kSuffix)) return std::nullopt;
  std::string_view code = page.substr(0, 6);
  std::string_view raceText = page.substr(6, page.size() - 6 - kSuffix.size());
  if (!allDigits(code) || !allDigits(raceText) || raceText.size() > 2 || raceText[0] == '0') return std::nullopt;
  std::optional<Date> date = meetingCodeDate(code, today);
  if (!date) return std::nullopt;
  RaceAt at{dayOf(*date)};
  at.meeting = findMeeting(*at.day, code);
  at.race = at.meeting ? findRace(*at.meeting, std::stoi(std::string(raceText))) : nullptr;
  if (!at.race) return std::nullopt;
  return at;
}

// A race page is asked for with the query "qmr3".
Answer raceAnswer(std::string_view page, const std::string& query, Date today, PageLayout layout) {
  std::optional<RaceAt> at = query == "qmr3" ? raceOfPage(page, today) : std::nullopt;
  if (!at) return notFound();
  return found(relayPage(renderRacePage(*at->day, *at->meeting, *at->race), layout));
}

// A results page has no query and exists once the race's day is over.
Answer resultAnswer(std::string_view page, const std::string& query, Date today, PageLayout layout) {
  std::optional<RaceAt> at = query.empty() ? raceOfPage(page, today) : std::nullopt;
  // Results exist only for days strictly before today, so a race run today answers 404.
  if (!at || !(at->day->date < today)) return notFound();
  return found(relayPage(renderResultPage(*at->day, *at->meeting, *at->race), layout));
}

// These fixed site pages are served in both generated and replay modes.
std::optional<Answer> siteAnswer(const std::string& path) {
  if (path == "/site/adsbase.html") return found(bannerPage());
  if (path == "/site/horseracingtips.html") return found(tipsPage());
  if (path == "/site/blank.html") return found(blankPage());
  return std::nullopt;
}

Answer generatedAnswer(const std::string& path, const std::string& query, Date today, PageLayout layout) {
  if (path == kSelectionPath) return selectionAnswer(query, today);
  if (path.starts_with(kRacePrefix))
    return raceAnswer(std::string_view(path).substr(kRacePrefix.size()), query, today, layout);
  if (path.starts_with(kResultPrefix))
    return resultAnswer(std::string_view(path).substr(kResultPrefix.size()), query, today, layout);
  if (auto site = siteAnswer(path)) return *site;
  return notFound();
}

// A file that is missing, too large or reads short answers 404, except the fixed site pages, which
// stand in when no replay file exists.
Answer replayAnswer(const fs::path& dataDir, const std::string& path, const std::string& query) {
  std::optional<fs::path> file = replayFilePath(dataDir, path, query);
  std::error_code error;
  if (!file || !fs::is_regular_file(*file, error)) {
    if (auto site = siteAnswer(path)) return *site;
    return notFound();
  }
  std::uintmax_t size = fs::file_size(*file, error);
  if (error || size > kMaxReplayBytes) return notFound();
  std::ifstream in(*file, std::ios::binary);
  std::string body(static_cast<std::size_t>(size), '\0');
  if (!in.read(body.data(), static_cast<std::streamsize>(size))) return notFound();
  return found(std::move(body));
}

bool isLoopback(const std::string& address) {
  // Accepts the IPv4 127 block, IPv6 ::1 and IPv4-mapped IPv6 loopback addresses.
  return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

// Whether "host[:port]" names this service as the client reached it: the
// address the connection came in on (or "localhost" when that is a
// loopback one) and its port. A name that only resolves here, as a
// rebinding name in a browser does, is not this service.
bool namesThisService(std::string_view hostPort, const httplib::Request& request) {
  // Port 80 is assumed when none is given. The ']' test keeps an IPv6 literal whole: "[::1]" has
  // no ']' after its last colon, so it has no port, while "[::1]:8080" splits into "[::1]" and
  // "8080".
  std::string host(hostPort), port = "80";
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string& local = request.local_addr;
  // The host is compared lower-cased, either bare or in brackets as an IPv6 literal. Only
  // "localhost" is accepted as a name, and only on a loopback connection.
  const bool sameHost = host == local || host == "[" + local + "]" || (host == "localhost" && isLoopback(local));
  return sameHost && port == std::to_string(request.local_port);
}

// Whether an Origin or Referer value is a page of this service itself.
bool isOwnPage(std::string_view address, const httplib::Request& request) {
  constexpr std::string_view kScheme = "http://";
  if (!address.starts_with(kScheme)) return false;
  address.remove_prefix(kScheme.size());
  return namesThisService(address.substr(0, address.find_first_of("/?#")), request);
}

// The control address changes how the service answers, so it takes
// requests made to this service by name (one Host header naming the
// address it listens on) and from no web page but its own (at most one
// Origin header, and Origin and Referer naming this service). That keeps
// out pages of other sites, those on a name rebound to this machine
// included; clients that name no page (curl) may switch.
bool fromOwnPage(const httplib::Request& request) {
  // A request with two Host headers or two Origin headers is refused outright.
  if (request.get_header_value_count("Host") != 1 ||
      !namesThisService(request.get_header_value("Host"), request) || request.get_header_value_count("Origin") > 1)
    return false;
  for (const char* header : {"Origin", "Referer"}) {
    const std::size_t count = request.get_header_value_count(header);
    // Every Origin and Referer value must name this service. A header that is absent has a count
    // of 0 and passes.
    for (std::size_t i = 0; i < count; ++i)
      if (!isOwnPage(request.get_header_value(header, i), request)) return false;
  }
  return true;
}

// What a client sent, fit for a log line: control and non-ASCII bytes as '?'.
std::string printable(std::string text) {
  // The cast to unsigned char makes bytes above 0x7F compare as large values instead of negative
  // ones.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return text;
}

// start, control and setFault all store faults through this, so takeFault only ever sees values
// within the limits.
FaultSettings clamped(FaultSettings fault) {
  fault.delay = std::clamp(fault.delay, 0ms, kMaxFaultTime);
  fault.holdOpen = std::clamp(fault.holdOpen, 0ms, kMaxFaultTime);
  fault.oversizedBytes = std::min(fault.oversizedBytes, kMaxOversizedBytes);
  return fault;
}

std::string filler(std::size_t size) {
  // Whole lines are repeated, then the block is cut to the exact size; a size of 0 gives an empty
  // block.
  static const std::string kLine = "<P>padding padding padding padding padding padding padding padding</P>\r\n";
  std::string block;
  while (block.size() < size) block += kLine;
  block.resize(size);
  return block;
}

}  // namespace

std::optional<Fault> faultFromName(std::string_view name) {
  for (const auto& [fault, text] : kFaultNames)
    if (name == text) return fault;
  return std::nullopt;
}

std::string faultName(Fault fault) {
  for (const auto& [each, text] : kFaultNames)
    if (each == fault) return text;
  return "none";
}

// Maps a request onto a file under DIR. Each path segment becomes a folder or file name. Any query
// except "qmr3" is appended to the last name, so "/a/b.pl" with query "q" is read from
// DIR/a/b.pl_q, while a race page with "qmr3" is read from DIR/path.
std::optional<fs::path> replayFilePath(const fs::path& dataDir, const std::string& path, const std::string& query) {
  if (!path.starts_with('/') || path.size() < 2) return std::nullopt;
  auto badName = [](std::string_view name) {
    // Rejects empty segments (from "//" or a trailing "/"), "." and "..", and any name holding a
    // backslash, colon or NUL. The explicit length of 3 lets the NUL count.
    return name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos;
  };
  fs::path relative;
  std::string_view rest = std::string_view(path).substr(1);
  while (true) {
    auto slash = rest.find('/');
    std::string name(rest.substr(0, slash));
    if (slash == std::string_view::npos && !query.empty() && query != "qmr3") name += "_" + query;
    // The query is checked too, since it may hold a '/'.
    if (badName(name) || name.find('/') != std::string::npos) return std::nullopt;
    relative /= name;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::error_code error;
  // canonical resolves links in DIR itself, and weakly_canonical resolves the part of the target
  // that exists. A resolved path that leads out of DIR through "..", or has no relative form at
  // all, is refused, and that covers a link inside DIR pointing elsewhere.
  fs::path root = fs::canonical(dataDir, error);
  if (error) return std::nullopt;
  fs::path resolved = fs::weakly_canonical(root / relative, error);
  if (error) return std::nullopt;
  fs::path inside = resolved.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return resolved;
}

// The members above the mutex are set in start before the server thread exists and are only read
// while it runs; the members below are shared with the request threads.
struct DemoServer::Impl {
  std::unique_ptr<GuardedServer> server;
  std::thread thread;
  ServerOptions options;
  Date today{};
  int port = 0;

  mutable std::mutex mutex;  // guards the members below
  FaultSettings fault;
  std::vector<RequestRecord> log;
  // Pages set through setPage, keyed by exact target, path and query together.
  std::map<std::string, Answer> pages;
  std::function<void(const RequestRecord&)> observer;
  // Counts every GET that passes through takeFault, faulted or not; control posts are not counted.
  std::size_t received = 0;
  bool stopping = false;
  std::condition_variable wake;

  // Sleeps up to `time`; false when the server is stopping.
  bool pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, time, [this] { return stopping; });
  }

  bool isStopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // The fault for this request, counted against `remaining`.
  FaultSettings takeFault(const std::string& path) {
    std::lock_guard lock(mutex);
    ++received;
    FaultSettings now = fault;
    bool applies = now.fault != Fault::None && now.remaining != 0 &&
                   (now.pathContains.empty() || path.find(now.pathContains) != std::string::npos);
    if (!applies) return {};
    if (fault.remaining > 0 && --fault.remaining == 0) fault.fault = Fault::None;
    return now;
  }

  // Pages from setPage come first, then replayed files, then generated pages. The lock is released
  // before a page is built, so slow generation does not block fault changes or logging by other
  // threads.
  Answer answer(const std::string& target, const std::string& path, const std::string& query) const {
    {
      std::lock_guard lock(mutex);
      auto page = pages.find(target);
      if (page != pages.end()) return page->second;
    }
    if (options.dataDir) return replayAnswer(*options.dataDir, path, query);
    return generatedAnswer(path, query, today, options.layout);
  }

  // Records the request once its answer is settled, before it is written,
  // so a client that has its answer finds the request in the log.
  void serve(const httplib::Request& request, httplib::Response& response) {
    answerRequest(request, response);
    remember(request, response);
  }

  void answerRequest(const httplib::Request& request, httplib::Response& response) {
    std::string query = queryOf(request);
    FaultSettings now = takeFault(request.path);
    // If stop interrupts the delay, the handler returns with the response untouched.
    if (now.fault == Fault::Delay && !pause(now.delay)) return;
    if (now.fault == Fault::ServerError) {
      response.status = 500;
      response.set_content("<HTML><BODY><H1>500 Internal Server Error</H1></BODY></HTML>\r\n", kHtmlType);
      return;
    }
    if (now.fault == Fault::RedirectFile || now.fault == Fault::RedirectHost) {
      response.set_redirect(redirectTarget(now, request.target), 302);
      return;
    }
    // The oversized fault never builds the real page.
    if (now.fault == Fault::Oversized) return streamOversized(response, now.oversizedBytes);
    Answer answer = this->answer(request.target, request.path, query);
    response.status = answer.status;
    if (now.fault == Fault::CutBody) return sendPart(response, std::move(answer.body), 0ms);
    if (now.fault == Fault::HoldOpen) return sendPart(response, std::move(answer.body), now.holdOpen);
    response.set_content(std::move(answer.body), answer.contentType.c_str());
  }

  std::string redirectTarget(const FaultSettings& now, const std::string& target) const {
    if (!now.redirectUrl.empty()) return now.redirectUrl;
    if (now.fault == Fault::RedirectFile) return "file:///etc/hostname";
    // RedirectHost points at "localhost" with the same port and target: another host name for this
    // same service.
    return "http://localhost:" + std::to_string(port) + target;
  }

  // Announces the whole body, sends its first half, waits up to `hold`, and
  // closes the connection without sending the rest.
  void sendPart(httplib::Response& response, std::string body, std::chrono::milliseconds hold) {
    auto shared = std::make_shared<const std::string>(std::move(body));
    std::size_t half = shared->size() / 2;
    response.set_content_provider(
        shared->size(), kHtmlType, [this, shared, half, hold](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // The first call, at offset 0, writes the first half. When the server asks again from
          // that half, the provider waits and returns false, which ends the connection short of
          // the announced length. A 1001-byte body announces 1001 bytes and sends 500; CutBody
          // passes 0ms, so pause returns at once.
          if (offset < half) return sink.write(shared->data(), half);
          pause(hold);
          return false;
        });
  }

  void streamOversized(httplib::Response& response, std::size_t size) {
    auto block = std::make_shared<const std::string>(filler(kStreamChunk));
    response.set_content_provider(
        size, kHtmlType, [this, block](std::size_t, std::size_t length, httplib::DataSink& sink) {
          // Checking stopping before each chunk means stop does not wait for a whole large body.
          // length is the number of bytes still owed, so the last write is shorter than a block.
          if (isStopping()) return false;
          return sink.write(block->data(), std::min(length, block->size()));
        });
  }

  void control(const httplib::Request& request, httplib::Response& response) {
    // The remote address is checked first, so non-loopback clients never reach the header checks.
    if (!isLoopback(request.remote_addr)) {
      response.status = 403;
      response.set_content("control is open to loopback only\n", "text/plain");
      return;
    }
    if (!fromOwnPage(request)) {
      response.status = 403;
      response.set_content("control takes requests to its own address from none but its own pages\n", "text/plain");
      return;
    }
    std::optional<FaultSettings> settings = faultFromParams(request);
    if (!settings) {
      response.status = 400;
      response.set_content("bad fault settings\n", "text/plain");
      return;
    }
    {
      std::lock_guard lock(mutex);
      fault = clamped(*settings);
    }
    // The reply names the fault now in force.
    response.set_content("fault " + faultName(settings->fault) + "\n", "text/plain");
  }

  // fault=NAME [delay_ms=N] [hold_ms=N] [bytes=N] [redirect=URL] [path=TEXT] [count=N]
  static std::optional<FaultSettings> faultFromParams(const httplib::Request& request) {
    FaultSettings settings;
    std::optional<Fault> kind = faultFromName(request.get_param_value("fault"));
    if (!kind) return std::nullopt;
    settings.fault = *kind;
    auto number = [&](const char* key, long long fallback) -> std::optional<long long> {
      if (!request.has_param(key)) return fallback;
      std::string text = request.get_param_value(key);
      if (!allDigits(text) || text.size() > 12) return std::nullopt;
      return std::stoll(text);
    };
    auto delay = number("delay_ms", settings.delay.count());
    auto hold = number("hold_ms", settings.holdOpen.count());
    auto bytes = number("bytes", static_cast<long long>(settings.oversizedBytes));
    auto count = number("count", -1);
    if (!delay || !hold || !bytes || !count) return std::nullopt;
    settings.delay = std::chrono::milliseconds(*delay);
    settings.holdOpen = std::chrono::milliseconds(*hold);
    settings.oversizedBytes = static_cast<std::size_t>(*bytes);
    // Without count the fault lasts until changed. count is capped at a million, and count=0 sets
    // a fault that never applies.
    settings.remaining = request.has_param("count") ? static_cast<int>(std::min(*count, 1'000'000LL)) : -1;
    settings.redirectUrl = request.get_param_value("redirect");
    settings.pathContains = request.get_param_value("path");
    return settings;
  }

  // The observer is copied under the lock and called outside it, so it may call DemoServer methods
  // that take the same mutex.
  void remember(const httplib::Request& request, const httplib::Response& response) {
    RequestRecord entry{request.method, request.target, request.remote_addr, response.status};
    std::function<void(const RequestRecord&)> notify;
    {
      std::lock_guard lock(mutex);
      log.push_back(entry);
      notify = observer;
    }
    if (notify) notify(entry);
  }

  // One line per request on standard error, written after the answer.
  void logLine(const httplib::Request& request, const httplib::Response& response) const {
    // printable keeps a target holding CR or LF on one log line.
    if (!options.logToStderr) return;
    std::fprintf(stderr, "%s %s %s %d\n", request.remote_addr.c_str(), printable(request.method).c_str(),
                 printable(request.target).c_str(), response.status);
  }

  void route() {
    server->set_payload_max_length(options.limits.maxBodyBytes);
    server->Post("/control/fault", [this](const httplib::Request& q, httplib::Response& r) { control(q, r); });
    // The ".*" pattern sends every GET path through serve. Other methods reach only the POST
    // control route.
    server->Get(".*", [this](const httplib::Request& q, httplib::Response& r) { serve(q, r); });
    server->set_logger([this](const httplib::Request& q, const httplib::Response& r) { logLine(q, r); });
  }
};

DemoServer::DemoServer() : impl_(std::make_unique<Impl>()) {}

DemoServer::~DemoServer() { stop(); }

void DemoServer::start(const ServerOptions& options) {
  if (running()) throw std::runtime_error("the demo service is already running");
  // A client that goes away mid-answer must not end the process.
  struct sigaction current {};
  // SIGPIPE is ignored only while its default action is in place, so a handler the host program
  // installed stays.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);

  Impl& impl = *impl_;
  impl.options = options;
  // today is fixed at start, so a server running past midnight keeps serving the same date.
  impl.today = options.today.value_or(localToday());
  {
    std::lock_guard lock(impl.mutex);
    impl.fault = clamped(options.fault);
    impl.stopping = false;
  }
  impl.server = std::make_unique<GuardedServer>(options.limits);
  impl.route();
  impl.port = options.port;
  // With port 0, bind_to_any_port picks a free port and returns it, or a value of 0 or less on
  // failure. The chosen port is kept for baseUrl and the redirect fault.
  bool bound = options.port == 0 ? (impl.port = impl.server->bind_to_any_port(options.bindAddress)) > 0
                                 : impl.server->bind_to_port(options.bindAddress, options.port);
  if (!bound) {
    impl.server.reset();
    throw std::runtime_error("cannot listen on " + options.bindAddress + " port " + std::to_string(options.port));
  }
  impl.server->widenBacklog();
  // The thread holds impl by reference; impl_ lives as long as the DemoServer, and stop joins the
  // thread before the server is reset.
  impl.thread = std::thread([&impl] { impl.server->listen_after_bind(); });
  // stop() only reaches a server whose accept loop has begun; a caller
  // gets the server with every worker thread already started.
  for (int waited = 0; !impl.server->workersStarted(); ++waited) {
    // 5000 tries of 1 ms each give the workers about five seconds to start.
    if (waited == 5000) {
      stop();
      throw std::runtime_error("the demo service did not start");
    }
    std::this_thread::sleep_for(1ms);
  }
}

// stopping is set and the waiters woken before server->stop, so delayed and held handlers return
// and their threads can be joined. A second call, or the destructor's, finds no server and
// returns.
void DemoServer::stop() {
  Impl& impl = *impl_;
  if (!impl.server) return;
  {
    std::lock_guard lock(impl.mutex);
    impl.stopping = true;
  }
  impl.wake.notify_all();
  impl.server->stop();
  if (impl.thread.joinable()) impl.thread.join();
  impl.server.reset();
}

bool DemoServer::running() const { return impl_->server != nullptr; }
int DemoServer::port() const { return impl_->port; }
Date DemoServer::today() const { return impl_->today; }

std::string DemoServer::baseUrl() const {
  std::string host = impl_->options.bindAddress;
  if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
  if (host == "::") host = "::1";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(impl_->port);
}

std::string DemoServer::siteBaseUrl() const { return baseUrl() + "/site/"; }

// The target must match exactly, query included. The page then takes precedence over generated and
// replayed pages alike.
void DemoServer::setPage(const std::string& target, std::string bytes, std::string contentType) {
  std::lock_guard lock(impl_->mutex);
  impl_->pages[target] = Answer{200, std::move(bytes), std::move(contentType)};
}

void DemoServer::clearPages() {
  std::lock_guard lock(impl_->mutex);
  impl_->pages.clear();
}

void DemoServer::setFault(const FaultSettings& fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->fault = clamped(fault);
}

FaultSettings DemoServer::fault() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->fault;
}

std::size_t DemoServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::vector<RequestRecord> DemoServer::requestLog() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

// Resets the request count along with the log.
void DemoServer::clearRequestLog() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
  impl_->received = 0;
}

void DemoServer::setRequestObserver(std::function<void(const RequestRecord&)> observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

}  // namespace placewise::demo
