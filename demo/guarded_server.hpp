// The HTTP server under the stand-in service, guarded against clients that
// hold it up: each connection carries one request, read by the connection
// gate until it has come whole (within a time limit counted from its
// acceptance, with a bounded head and body); only then does a worker thread
// serve it. A long listen queue keeps a crowd of clients waiting briefly
// instead of timing out.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>

#include "demo/connection_gate.hpp"
#include "demo/server.hpp"

namespace placewise::demo {

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits);
  // Closes the waiting connections and lets the workers finish.
  ~GuardedServer() override;

  // Widens the listen queue of a bound socket (the library binds with a
  // short one).
  void widenBacklog();

  // Whether the accept loop has begun with its worker threads all started.
  bool workersStarted() const { return workersStarted_; }

 private:
  // Called by the accept loop for each new connection: hands it to the gate.
  bool process_and_close_socket(socket_t sock) override;
  // A worker's part: the whole request answered, the connection closed.
  void serve(int sock, const std::string& request, Clock::time_point deadline);

  ConnectionLimits limits_;
  std::atomic<bool> workersStarted_{false};
  httplib::ThreadPool workers_;
  std::unique_ptr<ConnectionGate> gate_;  // ended before the workers
};

}  // namespace placewise::demo
