// The guarded connection: the accept loop hands each connection to the
// gate, and a worker answers the whole request the gate read, through a
// socket stream of our own under the library's request handling, then hands
// the connection back to the gate for its next request.
#include "demo/guarded_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace placewise::demo {
namespace {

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

// A connection's stream: the request as the gate read it, then nothing;
// writes wait at most the write time limit for the socket.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int sock, const std::string& request) : sock_(sock), request_(request) {}

  bool is_readable() const override { return next_ < request_.size(); }
  bool is_writable() const override { return waitForWrite(Clock::now() + kWriteWait); }

  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, request_.size() - next_);
    std::copy_n(request_.data() + next_, n, ptr);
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
  // Waits until the socket takes more bytes or `until` passes.
  bool waitForWrite(Clock::time_point until) const {
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd wait{sock_, POLLOUT, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(left));
      if (ready > 0) return (wait.revents & (POLLOUT | POLLHUP)) != 0;
      if (ready == 0 || errno != EINTR) return false;
    }
  }

  template <class Query>
  void peer(Query query, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
  }

  int sock_;
  const std::string& request_;
  std::size_t next_ = 0;
};

// The accept loop's queue: each new connection is handed on at once (to
// the gate), so it runs in the accept loop's own thread.
class HandOver : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits)
    : limits_(limits),
      workers_(limits.threads),
      gate_(std::make_unique<ConnectionGate>(
          limits, [this](int sock, std::string request, Clock::time_point deadline, bool more) {
            workers_.enqueue([this, sock, request = std::move(request), deadline, more] {
              serve(sock, request, deadline, more);
            });
          })) {
  // What the answers tell clients of a kept connection: how long it may
  // stay idle, and how many requests it takes (the gate closes none for
  // their number, so the figure only keeps clients from asking too few).
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.requestTime).count());
  set_keep_alive_max_count(1000);
  new_task_queue = [this] {
    workersStarted_ = true;
    return new HandOver;
  };
}

GuardedServer::~GuardedServer() {
  {
    std::lock_guard lock(gateMutex_);
    gate_.reset();
  }
  workers_.shutdown();
}

void GuardedServer::widenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, limits_.backlog);
}

// An answer's head and body go out in separate writes: without this, the
// body of an answer on a kept connection would wait for the client to
// acknowledge the head, which it delays.
bool GuardedServer::process_and_close_socket(socket_t sock) {
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  gate_->admit(sock);
  return true;
}

// A whole request that waited for a worker past its deadline is not
// served: the service is busier than its clients can wait for. The
// connection is kept when the answer went out whole and neither side asked
// to close it; a client that sent on without waiting for the answer has its
// connection closed after it, as what it sent on was not kept.
void GuardedServer::serve(int sock, const std::string& request, Clock::time_point deadline, bool more) {
  bool kept = false;
  if (Clock::now() < deadline) {
    GuardedStream stream(sock, request);
    bool closed = false;
    kept = process_request(stream, more, closed, nullptr) && !closed && !more;
  }
  if (kept) return keep(sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

void GuardedServer::keep(int sock) {
  std::lock_guard lock(gateMutex_);
  if (gate_) return gate_->admit(sock, true);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace placewise::demo
