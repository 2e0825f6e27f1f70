// Helpers of the stand-in service tests over plain sockets and libcurl.
#include "demo_test_support.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace placewise::demo::testing {

using namespace std::chrono;

// Blocking IPv4 TCP connect. inet_pton takes only dotted IPv4 text, not host names. On a failed
// socket, an unparsable address or a refused connect, any socket made is closed and -1 is
// returned, so the caller owns the descriptor only when it is not negative.
int connectTo(const std::string& address, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<Date> manyDates() {
  return {Date{2026y / 12 / 12}, Date{2026y / 12 / 31}, Date{2027y / 1 / 1},  Date{2028y / 2 / 29},
          Date{2025y / 6 / 15},  Date{2024y / 3 / 1},   Date{2026y / 7 / 4},  Date{2030y / 10 / 20},
          Date{2026y / 1 / 26},  Date{2026y / 11 / 3},  Date{2027y / 4 / 25}, Date{2029y / 9 / 9}};
}

// A fresh transfer per call, so each fetch runs under its own limits.
std::string fetch(const std::string& url, TransferLimits limits) { return InternetTransfer(limits).fetchBytes(url); }

// Takes the first IPv4 interface entry whose text does not begin with "127."; entries without an
// address are skipped, and the list is freed once getifaddrs has succeeded.
std::optional<std::string> nonLoopbackAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    // rfind from position 0 tests only for the prefix.
    if (std::string(text).rfind("127.", 0) != 0) found = text;
  }
  ::freeifaddrs(list);
  return found;
}

// Connects and closes at once; nothing is sent.
bool accepts(const std::string& address, int port) {
  int fd = connectTo(address, port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The request goes out in one send whose count is not checked, and MSG_NOSIGNAL keeps a closed
// peer from raising SIGPIPE. Reading stops at the peer's close, an error, or a full second with no
// data. The second restarts after each read, so a server trickling bytes keeps this reading
// longer. An empty string comes back when the connect fails.
std::string rawExchange(int port, const std::string& request, const std::string& address) {
  int fd = connectTo(address, port);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, 1000) > 0) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

}  // namespace placewise::demo::testing
