// The guarded connection: a socket stream of our own under the library's
// request handling. Reads fail once the request's time is up or its head
// grows past the limits (the library then answers 400 and the connection
// closes); writes wait at most the write time limit for the socket.
#include "demo/guarded_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace placewise::demo {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kWriteWait = 5s;

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int sock, const ConnectionLimits& limits)
      : sock_(sock), limits_(limits), deadline_(Clock::now() + limits.requestTime) {}

  bool is_readable() const override { return next_ < filled_ || waitFor(POLLIN, deadline_); }
  bool is_writable() const override { return waitFor(POLLOUT, Clock::now() + kWriteWait); }

  ssize_t read(char* ptr, size_t size) override {
    if (next_ == filled_ && !refill()) return -1;
    const std::size_t n = std::min(size, filled_ - next_);
    for (std::size_t i = 0; i < n && !headDone_; ++i) countHeadByte(buffer_[next_ + i]);
    if (headTooLarge_) return -1;
    std::copy_n(buffer_.data() + next_, n, ptr);
    next_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { peer(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { peer(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // Waits until the socket is ready for `events` or `until` passes.
  bool waitFor(short events, Clock::time_point until) const {
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd wait{sock_, events, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(left));
      if (ready > 0) return (wait.revents & (events | POLLHUP)) != 0;
      if (ready == 0 || errno != EINTR) return false;
    }
  }

  bool refill() {
    if (!waitFor(POLLIN, deadline_)) return false;
    const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
    if (n <= 0) return false;
    next_ = 0;
    filled_ = static_cast<std::size_t>(n);
    return true;
  }

  // The head (request line and headers) ends at the first empty line;
  // past the limits it is refused.
  void countHeadByte(char c) {
    ++headBytes_;
    if (c == '\n') {
      if (lineLength_ == 0) headDone_ = true;
      else ++headLines_;
      lineLength_ = 0;
    } else if (c != '\r') {
      ++lineLength_;
    }
    headTooLarge_ = headBytes_ > limits_.maxHeaderBytes || headLines_ > limits_.maxHeaderLines;
  }

  template <class Query>
  void peer(Query query, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
  }

  int sock_;
  const ConnectionLimits& limits_;
  Clock::time_point deadline_;
  std::array<char, 4096> buffer_{};
  std::size_t next_ = 0, filled_ = 0;
  std::size_t headBytes_ = 0, headLines_ = 0, lineLength_ = 0;
  bool headDone_ = false, headTooLarge_ = false;
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
  const std::size_t threads = limits_.threads;
  new_task_queue = [this, threads] {
    auto* pool = new httplib::ThreadPool(threads);
    workersStarted_ = true;
    return pool;
  };
}

void GuardedServer::widenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, limits_.backlog);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  GuardedStream stream(sock, limits_);
  bool closed = false;
  const bool served = process_request(stream, true, closed, nullptr);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace placewise::demo
