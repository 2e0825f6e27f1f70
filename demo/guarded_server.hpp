// The HTTP server under the stand-in service, guarded against clients that
// hold it up: each connection carries one request, which must arrive whole
// within a time limit and with a bounded request line and headers; many
// worker threads and a long listen queue keep a crowd of clients waiting
// briefly instead of timing out.
#pragma once

#include <httplib.h>

#include <atomic>

#include "demo/server.hpp"

namespace placewise::demo {

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits);

  // Widens the listen queue of a bound socket (the library binds with a
  // short one).
  void widenBacklog();

  // Whether the accept loop has begun with its worker threads all started.
  bool workersStarted() const { return workersStarted_; }

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  std::atomic<bool> workersStarted_{false};
};

}  // namespace placewise::demo
