// Where every connection of the stand-in service waits until its request has
// arrived whole. One thread reads all waiting connections as their bytes
// come (poll), each on a deadline counted from its acceptance (or from the
// answer to its last request), so clients that send slowly, however many,
// hold no worker: a worker gets only a whole request. Request heads past
// the limits, and bodies whose length is unclear or too large, are answered
// here and the connection closed.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "demo/server.hpp"

namespace placewise::demo {

using Clock = std::chrono::steady_clock;

// A request's body as its head frames it: its length, or the status a
// request is refused with (400 for two lengths, equal or not, or a length
// with a transfer coding, 411 for a transfer coding alone, 413 for a length
// that is negative or larger than `maxBody`).
struct BodyFraming {
  std::size_t length = 0;
  int refusal = 0;  // 0: the length holds
};
BodyFraming bodyFraming(std::string_view head, std::size_t maxBody);

class ConnectionGate {
 public:
  // `ready` gets each connection whose request has arrived whole, with the
  // bytes read, the time by which a worker is to take it up (as long again
  // as the request had to arrive) and whether bytes came after the request
  // (the client sent on without waiting for the answer); it takes over the
  // socket.
  using Ready = std::function<void(int socket, std::string request, Clock::time_point deadline, bool more)>;

  ConnectionGate(const ConnectionLimits& limits, Ready ready);
  // Stops reading and closes the connections still waiting.
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Takes a newly accepted connection, or one whose last request was
  // answered and that stays open for the next (`kept`): when nothing comes
  // on a kept connection in time, it is closed without an answer. Safe from
  // any thread.
  void admit(int socket, bool kept = false);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace placewise::demo
