// placewise-page-worker: the page worker server. Started once by the program
// with its socket on standard input, it forks one worker per page asked for
// there, so every page's worker starts with the encodings and the HTML
// parser already loaded. A worker reads pages one at a time under the limits
// sent with the request (an address-space limit, a processor-time limit per
// page, no core files) until the program closes its socket or kills it. The server ends when the program closes its
// socket or ends itself; its workers end with it.
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "service/html_serializer.hpp"
#include "service/page_worker_protocol.hpp"
#include "service/processor_allowance.hpp"

namespace {

using namespace placewise;
namespace protocol = placewise::worker_protocol;

constexpr int kServerSocket = 0;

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

// Heap a kept worker may hold between pages. Below it, the memory a page
// used stays for the next page: handing it back to the system and faulting
// it in again cost more than the parse. Above it, as after a very large
// page, it is given back.
constexpr std::size_t kKeptHeapBytes = 16u * 1024u * 1024u;

// The page's socket, for the processor-time handler's last word.
int pageSocket = -1;

// The processor-time limit was reached: say so and end. The handler runs
// once: a worker it does not end is ended by the same signal a second of
// processor time later.
void onProcessorTimeOut(int) {
  const char status = static_cast<char>(protocol::kOutOfTime);
  (void)::send(pageSocket, &status, 1, MSG_NOSIGNAL);
  ::_exit(1);
}

// Page-sized buffers come from the heap rather than from fresh mappings, and
// the heap is not shrunk after every page.
void keepHeapBetweenPages() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kKeptHeapBytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptHeapBytes));
}

void releaseLargeHeap() {
  if (mallinfo2().fordblks > kKeptHeapBytes) malloc_trim(0);
}

void limitWorker(const protocol::PageLimits& limits) {
  // The address sanitizer reserves terabytes of address space up front.
  if (!kUnderAddressSanitizer) {
    const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
    setrlimit(RLIMIT_AS, &space);
  }
  struct sigaction action {};
  action.sa_handler = onProcessorTimeOut;
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGXCPU, &action, nullptr);
  startProcessorTally();
}

// The saved form is the outer HTML and a line break as the program saves
// it, in the code page.
bool reply(const ParsedPage& page, std::uint8_t form) {
  std::string message(1, static_cast<char>(protocol::kParsed));
  message.reserve(1 + 16 + 2 * (page.title.size() + page.outerHtml.size()));
  protocol::appendPiece<char16_t>(message, page.title);
  if (form == protocol::kSavedForm) protocol::appendPiece<char>(message, toAnsi(page.outerHtml + u"\r\n"));
  else protocol::appendPiece<char16_t>(message, page.outerHtml);
  return protocol::sendAll(pageSocket, message.data(), message.size());
}

bool refuse(std::string_view why) {
  std::string message(1, static_cast<char>(protocol::kRefused));
  protocol::appendPiece<char>(message, why);
  return protocol::sendAll(pageSocket, message.data(), message.size());
}

// Tells the program which process reads its page, by a descriptor that can
// never name another process once this one has ended.
bool announce() {
  const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
  if (self < 0) return refuse("the page reader cannot name its process");
  const char status = static_cast<char>(protocol::kStarted);
  const bool sent = protocol::sendWithDescriptor(pageSocket, &status, 1, self);
  ::close(self);
  return sent;
}

// False once the program has closed the socket.
bool serveOnePage(rlim_t processorSeconds) {
  std::uint8_t form = 0;
  std::string contentType, bytes;
  if (!protocol::receiveAll(pageSocket, &form, 1) || !protocol::receivePiece(pageSocket, contentType, 4096) ||
      !protocol::receivePiece(pageSocket, bytes, protocol::kMaxRequestBytes))
    return false;
  allowProcessorTime(processorSeconds);
  try {
    const ParsedPage page = parseHtmlPage(toUtf8(decodePageBytes(bytes, contentType)));
    bytes = {};
    return reply(page, form);
  } catch (const std::bad_alloc&) {
    return refuse("the page needs more memory than a page may use");
  } catch (const std::exception& error) {
    return refuse(error.what());
  }
}

// In the forked worker: it ends with the server, whichever way that ends.
[[noreturn]] void runWorker(pid_t server, int page, const protocol::PageLimits& limits) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != server) ::_exit(1);
  ::close(kServerSocket);
  pageSocket = page;
  signal(SIGCHLD, SIG_DFL);
  limitWorker(limits);
  if (announce())
    while (serveOnePage(limits.processorSeconds)) releaseLargeHeap();
  ::_exit(0);
}

// One small page read through the parser, so that what it and the memory
// allocator set up on first use is in place before any worker is forked.
void warmUp() {
  try {
    (void)parseHtmlPage(toUtf8(decodePageBytes("<title>x</title>", "text/html")));
  } catch (const std::exception&) {
  }
}

}  // namespace

int main() {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Workers are reaped by the system as they end; the program learns how a
  // page ended from its worker's socket.
  signal(SIGCHLD, SIG_IGN);
  keepHeapBetweenPages();
  warmUp();
  const pid_t server = ::getpid();
  for (;;) {
    protocol::PageLimits limits;
    const int page = protocol::receiveWithDescriptor(kServerSocket, &limits, sizeof limits);
    if (page < 0) return 0;  // the program has gone, or broke the protocol
    if (::fork() == 0) runWorker(server, page, limits);
    ::close(page);
  }
}
