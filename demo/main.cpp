// placewise-demo-service: serves the stand-in form-guide service and the
// maker's web site until SIGINT or SIGTERM, logging one line per request.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "demo/server.hpp"
#include "placewise_config.hpp"

namespace {

using placewise::demo::DemoServer;
using placewise::demo::ServerOptions;

// kUsage is a printf format whose only conversion, %d, takes the default port in printUsage, so
// any literal percent sign added to this text must be written as %%.
constexpr const char* kUsage =
    "Usage: placewise-demo-service [options]\n"
    "Serves race meetings, race form pages and made-up results of past races\n"
    "for the Placewise program.\n"
    "\n"
    "  --port N             port to listen on (default %d; 0 picks a free one)\n"
    "  --bind ADDRESS       address to listen on (default 127.0.0.1)\n"
    "  --today YYYY-MM-DD   the date served as today (default: the local date)\n"
    "  --data DIR           replay saved pages from DIR instead of generated ones:\n"
    "                       an address PATH is served from DIR/PATH, and a dated\n"
    "                       meeting page PATH?YYYYMMDD from DIR/PATH_YYYYMMDD\n"
    "  --layout NAME        lay race and results pages out as: served (default), indented,\n"
    "                       indented-lf, tabs, lower, tag-lines, one-line\n"
    "  --fault NAME         misbehave for tests: delay, 500, cut, oversized,\n"
    "                       redirect-file, redirect-host, hold-open (default none)\n"
    "  --fault-delay-ms N   delay before answering (default 3000)\n"
    "  --fault-hold-ms N    how long a held answer stays open (default 10000)\n"
    "  --fault-bytes N      size of the oversized body (default 52428800)\n"
    "  --fault-redirect URL where the redirect faults point\n"
    "  --fault-path TEXT    apply the fault only to paths containing TEXT\n"
    "  --fault-count N      apply the fault to the next N requests only\n"
    "  --help               show this text\n"
    "\n"
    "Faults can also be switched from loopback while it runs:\n"
    "  curl -d fault=500 -d count=1 http://127.0.0.1:PORT/control/fault\n"
    "Prints its base URL on standard output when ready; SIGINT or SIGTERM end it.\n";

void printUsage(std::FILE* to) { std::fprintf(to, kUsage, placewise::config::kDefaultPort); }

// Exit status 2 marks a usage error, apart from 1 for a server that cannot start and 0 for --help
// or an orderly stop. The usage text follows the message on standard error.
[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "placewise-demo-service: %s\n", message.c_str());
  printUsage(stderr);
  std::exit(2);
}

// Takes a whole decimal number from 0 to max. strtoll stops at the first non-digit, so "12x"
// leaves end on 'x' and is refused, and an empty text is refused before end is read. A value too
// large for long long comes back clamped above max and is refused too, as is "--port 70000".
long long wholeNumber(const std::string& option, const std::string& text, long long max) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > max) usageError("bad value for " + option + ": " + text);
  return value;
}

// Each option except --help takes exactly one value, the next argument. A repeated option
// overwrites the earlier one. Parsing starts from the default port with logging to standard error
// on.
ServerOptions parseOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  options.port = placewise::config::kDefaultPort;
  options.logToStderr = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help") {
      printUsage(stdout);
      std::exit(0);
    }
    // Checked before the value is read, so args[++i] never runs past the end. An unknown last
    // argument lands here as well, hence the two-sided message.
    if (i + 1 >= args.size()) usageError("unknown option or missing value: " + option);
    const std::string& value = args[++i];
    if (option == "--port") {
      options.port = static_cast<int>(wholeNumber(option, value, 65535));
    } else if (option == "--bind") {
      options.bindAddress = value;
    } else if (option == "--today") {
      // A text that parseDate refuses leaves today empty, and the program ends with a usage error.
      options.today = placewise::demo::parseDate(value);
      if (!options.today) usageError("bad date (YYYY-MM-DD): " + value);
    } else if (option == "--data") {
      std::error_code error;
      // The error_code overload keeps is_directory from throwing on an unreadable path, so any
      // failure reads as "not a folder".
      if (!std::filesystem::is_directory(value, error)) usageError("not a folder: " + value);
      options.dataDir = value;
    } else if (option == "--layout") {
      auto layout = placewise::demo::layoutFromName(value);
      if (!layout) usageError("unknown layout: " + value);
      options.layout = *layout;
    } else if (option == "--fault") {
      auto fault = placewise::demo::faultFromName(value);
      if (!fault) usageError("unknown fault: " + value);
      options.fault.fault = *fault;
    } else if (option == "--fault-delay-ms") {
      // These upper bounds only keep the values within their types. The server clamps the fault
      // times and size again when it starts.
      options.fault.delay = std::chrono::milliseconds(wholeNumber(option, value, 1'000'000'000));
    } else if (option == "--fault-hold-ms") {
      options.fault.holdOpen = std::chrono::milliseconds(wholeNumber(option, value, 1'000'000'000));
    } else if (option == "--fault-bytes") {
      options.fault.oversizedBytes = static_cast<std::size_t>(wholeNumber(option, value, 1LL << 40));
    } else if (option == "--fault-redirect") {
      options.fault.redirectUrl = value;
    } else if (option == "--fault-path") {
      options.fault.pathContains = value;
    } else if (option == "--fault-count") {
      options.fault.remaining = static_cast<int>(wholeNumber(option, value, 1'000'000));
    } else {
      usageError("unknown option: " + option);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program name, is skipped.
  ServerOptions options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));

  // Block the ending signals in every thread, the server's included, and
  // take them here with sigwait so the server stops in an orderly way.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  // The mask must be set before server.start creates threads, because new threads inherit the mask
  // of the thread that creates them. A thread made earlier could take SIGINT itself and end the
  // process without stop.
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  // Without this, a client that closes mid-answer would end the process with SIGPIPE on the next
  // write.
  std::signal(SIGPIPE, SIG_IGN);

  DemoServer server;
  try {
    // start throws when the address cannot be bound or the workers do not start. The message goes
    // to standard error with exit status 1.
    server.start(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "placewise-demo-service: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "placewise-demo-service: serving %s (site %s), today %s%s\n", server.baseUrl().c_str(),
               server.siteBaseUrl().c_str(), placewise::demo::dateListText(server.today()).c_str(),
               options.dataDir ? (", replaying " + options.dataDir->string()).c_str() : "");
  // The base URL goes alone on standard output, flushed by endl. A script reading the first line
  // then knows the service is ready and where it is, while everything else goes to standard error.
  std::cout << server.baseUrl() << std::endl;

  int received = 0;
  // Waits here until SIGINT or SIGTERM arrives; received holds which one.
  sigwait(&endSignals, &received);
  std::fprintf(stderr, "placewise-demo-service: stopping on signal %d\n", received);
  // stop wakes any delayed or held answers and joins the server thread before main returns.
  server.stop();
  return 0;
}
