// The connection gate: one polling thread reads the requests of every
// waiting connection; whole requests go on to the workers.
#include "demo/connection_gate.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace placewise::demo {
namespace {

using namespace std::chrono_literals;

// Connections waiting at once; more are closed as they come. Far above
// what a client of the service makes, far below the process's file limit.
constexpr std::size_t kMaxWaiting = 4096;
constexpr std::size_t kReadChunk = 4096;

struct Waiting {
  int socket;
  bool kept;
  Clock::time_point deadline;
  std::string bytes;
  std::size_t headEnd = 0;    // 0 until the empty line after the headers has come
  std::size_t needed = 0;     // head and body, once the head is known
};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const char* reasonOf(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    default: return "Service Unavailable";
  }
}

// A short plain answer, sent without waiting, then the connection closed.
void refuse(int socket, int status) {
  const std::string reason = reasonOf(status);
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                             "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reason.size() + 1) +
                             "\r\nConnection: close\r\n\r\n" + reason + "\n";
  ::send(socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

// Where the head ends (after its empty line), or 0 while it goes on.
std::size_t headEnd(const std::string& bytes) {
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
    if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
  }
  return 0;
}

// Whether the head so far has grown past the limits: its bytes, or its
// lines (the empty line that ends a whole head not counted).
bool headTooLarge(std::string_view head, bool whole, const ConnectionLimits& limits) {
  const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')) - (whole ? 1 : 0);
  return head.size() > limits.maxHeaderBytes || lines > limits.maxHeaderLines;
}

}  // namespace

BodyFraming bodyFraming(std::string_view head, std::size_t maxBody) {
  std::optional<std::string> length;
  bool coded = false;
  for (std::size_t from = head.find('\n'); from != std::string_view::npos && from + 1 < head.size();) {
    const std::size_t end = head.find('\n', from + 1);
    const std::string_view line = head.substr(from + 1, end == std::string_view::npos ? end : end - from - 1);
    from = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerCase(trimmed(line.substr(0, colon)));
    const std::string value(trimmed(line.substr(colon + 1)));
    if (name == "transfer-encoding") coded = true;
    if (name != "content-length") continue;
    if (length) return {0, 400};
    length = value;
  }
  if (coded) return {0, length ? 400 : 411};
  if (!length) return {};
  if (!length->empty() && (*length)[0] == '-') return {0, 413};
  if (length->empty() || length->find_first_not_of("0123456789") != std::string::npos) return {0, 400};
  if (length->size() > 12 || std::stoull(*length) > maxBody) return {0, 413};
  return {std::stoull(*length), 0};
}

struct ConnectionGate::State {
  ConnectionLimits limits;
  Ready ready;
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::mutex mutex;  // guards `arrived` and `stopping`
  std::vector<std::pair<int, bool>> arrived;  // socket, kept
  bool stopping = false;
  std::vector<Waiting> waiting;  // the polling thread's own
  std::thread thread;

  void run() {
    while (takeArrived()) {
      std::vector<pollfd> polled{{wake, POLLIN, 0}};
      for (const Waiting& w : waiting) polled.push_back({w.socket, POLLIN, 0});
      ::poll(polled.data(), polled.size(), static_cast<int>(timeLeft().count()));
      drainWake();
      const auto now = Clock::now();
      std::vector<Waiting> still;
      for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (advance(waiting[i], polled[i + 1].revents, now)) still.push_back(std::move(waiting[i]));
      }
      waiting = std::move(still);
    }
    for (const Waiting& w : waiting) ::close(w.socket);
  }

  // Moves newly admitted connections in; false once stopping.
  bool takeArrived() {
    std::lock_guard lock(mutex);
    for (const auto& [socket, kept] : arrived) {
      if (waiting.size() < kMaxWaiting) waiting.push_back({socket, kept, Clock::now() + limits.requestTime, {}});
      else ::close(socket);
    }
    arrived.clear();
    return !stopping;
  }

  std::chrono::milliseconds timeLeft() const {
    auto soonest = Clock::now() + 1s;
    for (const Waiting& w : waiting) soonest = std::min(soonest, w.deadline);
    return std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()));
  }

  void drainWake() const {
    std::uint64_t count = 0;
    while (::read(wake, &count, sizeof count) > 0) {
    }
  }

  // Reads what has come; true while the connection is still waiting.
  bool advance(Waiting& w, short events, Clock::time_point now) {
    if (events & POLLIN) {
      char chunk[kReadChunk];
      const ssize_t n = ::recv(w.socket, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(w.socket);
        return false;
      }
      if (n > 0) w.bytes.append(chunk, static_cast<std::size_t>(n));
      if (const int refusal = settle(w)) {
        refuse(w.socket, refusal);
        return false;
      }
      if (w.needed && w.bytes.size() >= w.needed) {
        const bool more = w.bytes.size() > w.needed;
        w.bytes.resize(w.needed);
        ready(w.socket, std::move(w.bytes), now + limits.requestTime, more);
        return false;
      }
    } else if (events & (POLLHUP | POLLERR | POLLNVAL)) {
      ::close(w.socket);
      return false;
    }
    if (now < w.deadline) return true;
    if (w.kept && w.bytes.empty()) ::close(w.socket);
    else refuse(w.socket, 408);
    return false;
  }

  // Finds the head's end and the body's length once they have come; the
  // status to refuse the request with, or 0.
  int settle(Waiting& w) const {
    if (!w.headEnd) {
      w.headEnd = headEnd(w.bytes);
      const std::string_view head = std::string_view(w.bytes).substr(0, w.headEnd ? w.headEnd : w.bytes.size());
      if (headTooLarge(head, w.headEnd != 0, limits)) return 400;
      if (!w.headEnd) return 0;
      const BodyFraming framing = bodyFraming(head, limits.maxBodyBytes);
      if (framing.refusal) return framing.refusal;
      w.needed = w.headEnd + framing.length;
    }
    return 0;
  }
};

ConnectionGate::ConnectionGate(const ConnectionLimits& limits, Ready ready) : state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->ready = std::move(ready);
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

ConnectionGate::~ConnectionGate() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (const auto& [socket, kept] : state_->arrived) ::close(socket);
    state_->arrived.clear();
  }
  const std::uint64_t one = 1;
  ::write(state_->wake, &one, sizeof one);
  state_->thread.join();
  ::close(state_->wake);
}

void ConnectionGate::admit(int socket, bool kept) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) {
      ::close(socket);
      return;
    }
    state_->arrived.emplace_back(socket, kept);
  }
  const std::uint64_t one = 1;
  ::write(state_->wake, &one, sizeof one);
}

}  // namespace placewise::demo
