// placewise-page-worker: reads pages from the socket on standard input and
// answers each with its title and serialised document, until the program
// closes the socket. Started by the program only; it limits itself before
// reading anything: no core files, an address-space limit for the whole
// process and a processor-time limit for each page (the system ends the
// process when a page passes it).
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "service/html_serializer.hpp"
#include "service/page_worker_protocol.hpp"

namespace {

using namespace placewise;
namespace protocol = placewise::worker_protocol;

constexpr int kIn = 0;
constexpr int kOut = 1;

struct Limits {
  rlim_t processorSeconds = 2;
  rlim_t addressSpaceBytes = 1024u * 1024u * 1024u;
};

Limits limitsFrom(int argc, char** argv) {
  Limits limits;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const rlim_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--processor-seconds" && value > 0) limits.processorSeconds = value;
    else if (option == "--address-space" && value > 0) limits.addressSpaceBytes = value;
  }
  return limits;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

void limitProcess(const Limits& limits) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // The address sanitizer reserves terabytes of address space up front.
  if (kUnderAddressSanitizer) return;
  const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
  setrlimit(RLIMIT_AS, &space);
}

// The processor-time limit counts from the process start, so each page
// gets its allowance on top of what the worker has used so far.
void allowProcessorTime(rlim_t seconds) {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  rlimit limit{};
  getrlimit(RLIMIT_CPU, &limit);
  const rlim_t usedSeconds = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? usedSeconds + seconds
                                                   : std::min(limit.rlim_max, usedSeconds + seconds);
  setrlimit(RLIMIT_CPU, &limit);
}

bool reply(const ParsedPage& page) {
  std::string message(1, static_cast<char>(protocol::kParsed));
  message.reserve(1 + 16 + 2 * (page.title.size() + page.outerHtml.size()));
  protocol::appendPiece<char16_t>(message, page.title);
  protocol::appendPiece<char16_t>(message, page.outerHtml);
  return protocol::sendAll(kOut, message.data(), message.size());
}

bool refuse(std::string_view why) {
  std::string message(1, static_cast<char>(protocol::kRefused));
  protocol::appendPiece<char>(message, why);
  return protocol::sendAll(kOut, message.data(), message.size());
}

bool serveOnePage(const Limits& limits) {
  std::string contentType, bytes;
  if (!protocol::receivePiece(kIn, contentType, 4096) || !protocol::receivePiece(kIn, bytes, protocol::kMaxRequestBytes))
    return false;
  allowProcessorTime(limits.processorSeconds);
  try {
    const ParsedPage page = parseHtmlPage(toUtf8(decodePageBytes(bytes, contentType)));
    bytes = {};
    return reply(page);
  } catch (const std::bad_alloc&) {
    return refuse("the page needs more memory than a page may use");
  } catch (const std::exception& error) {
    return refuse(error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Limits limits = limitsFrom(argc, argv);
  limitProcess(limits);
  while (serveOnePage(limits)) malloc_trim(0);
  return 0;
}
