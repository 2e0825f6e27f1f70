// The stand-in form-guide service and maker's web site as an in-process HTTP
// server: what the program is built against by default and what tests start
// on a free loopback port. Fault switches make it misbehave in bounded ways.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/generator.hpp"
#include "demo/page_layout.hpp"

namespace placewise::demo {

enum class Fault {
  None,
  Delay,         // answer normally after `delay`
  ServerError,   // answer HTTP 500
  CutBody,       // announce the whole length, send half the body, close
  Oversized,     // stream `oversizedBytes` of filler with their length announced
  RedirectFile,  // 302 to `redirectUrl`, by default a file:// address
  RedirectHost,  // 302 to `redirectUrl`, by default the same address on host "localhost"
  HoldOpen,      // send the headers and a first part, then nothing until `holdOpen`, then close
};

// Every bound is clamped to the limits below, whatever is asked for.
struct FaultSettings {
  Fault fault = Fault::None;
  std::chrono::milliseconds delay{3000};
  std::size_t oversizedBytes = 50u * 1024u * 1024u;
  std::chrono::milliseconds holdOpen{10'000};
  std::string redirectUrl;    // empty: the default target of the redirect fault
  std::string pathContains;   // empty: every address; else only paths containing it
  int remaining = -1;         // requests the fault still applies to; -1: no end
};

inline constexpr std::chrono::milliseconds kMaxFaultTime{120'000};
inline constexpr std::size_t kMaxOversizedBytes = 512u * 1024u * 1024u;

// "none", "delay", "500", "cut", "oversized", "redirect-file", "redirect-host",
// "hold-open"; nothing for an unknown name.
std::optional<Fault> faultFromName(std::string_view name);
std::string faultName(Fault fault);

// What one client may take of the service.
struct ConnectionLimits {
  std::chrono::milliseconds requestTime{10'000};  // to send a whole request
  std::size_t maxHeaderBytes = 16 * 1024;         // request line and headers
  std::size_t maxHeaderLines = 101;               // request line and headers
  std::size_t maxBodyBytes = 64 * 1024;           // a control form is a few bytes
  std::size_t threads = 64;                       // requests served at once
  int backlog = 1024;                             // connections waiting to be taken
};

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;                               // 0: a free port
  std::optional<Date> today;                  // empty: the machine's local date
  std::optional<std::filesystem::path> dataDir;  // replay saved pages instead
  FaultSettings fault;
  // How generated race form and results pages are laid out. The meeting
  // selection page keeps its own layout: the program reads it as plain
  // text lines.
  PageLayout layout = PageLayout::Served;
  ConnectionLimits limits;
  bool logToStderr = false;                   // one line per request
};

struct RequestRecord {
  std::string method;
  std::string target;  // path and query as requested
  std::string remoteAddress;
  int status = 0;
};

class DemoServer {
 public:
  DemoServer();
  ~DemoServer();  // stops the server
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Binds and starts serving; returns once the socket listens. Throws
  // std::runtime_error when the address cannot be bound or it already runs.
  // Sets SIGPIPE to be ignored when it has its default action, so a client
  // that leaves mid-answer cannot end the process.
  void start(const ServerOptions& options = {});
  // Ends serving: wakes delayed and held answers, waits for the workers.
  void stop();
  bool running() const;

  int port() const;
  Date today() const;
  std::string baseUrl() const;      // "http://127.0.0.1:PORT", no trailing slash
  std::string siteBaseUrl() const;  // baseUrl() + "/site/"

  // Serves `bytes` for `target` (path and query exactly as requested, such
  // as "/cgi-bin/qmr/access.pl?20261212") in place of the generated or
  // replayed page: for pages the generator never makes, say a race of two
  // runners built with renderRacePage. Fault switches still apply.
  // `contentType` is the Content-Type header it is served with.
  void setPage(const std::string& target, std::string bytes,
               std::string contentType = "text/html; charset=windows-1252");
  void clearPages();

  void setFault(const FaultSettings& fault);
  FaultSettings fault() const;

  // Requests received so far at the service's addresses (the control
  // address not counted), and the log of those whose answer is settled,
  // oldest first: a request is in the log before its answer is written.
  std::size_t requestCount() const;
  std::vector<RequestRecord> requestLog() const;
  void clearRequestLog();
  // Called on a server thread for each request once its answer is settled.
  void setRequestObserver(std::function<void(const RequestRecord&)> observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The file a replayed address is served from: DIR/PATH, with "_QUERY" added
// to the name when a query other than the race page's "qmr3" is present.
// Nothing when PATH has an empty, "." or ".." segment, a backslash or a NUL,
// or when the file would lie outside DIR.
std::optional<std::filesystem::path> replayFilePath(const std::filesystem::path& dataDir,
                                                   const std::string& path,
                                                   const std::string& query);

}  // namespace placewise::demo
