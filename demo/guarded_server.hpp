// The HTTP server under the stand-in service, guarded against clients that
// hold it up: each request is read by the connection gate until it has come
// whole (within a time limit counted from the connection's acceptance or
// its last answer, with a bounded head and body); only then does a worker
// thread serve it. A connection stays open for the client's next request,
// as HTTP/1.1 clients expect, unless either side asks to close it; one left
// idle for the time limit is closed. A long listen queue keeps a crowd of
// clients waiting briefly instead of timing out.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>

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
  // A worker's part: the whole request answered, the connection handed back
  // to the gate for the next request or closed.
  void serve(int sock, const std::string& request, Clock::time_point deadline, bool more);
  // Hands an answered connection back to the gate; closes it once the gate
  // has ended.
  void keep(int sock);

  ConnectionLimits limits_;
  std::atomic<bool> workersStarted_{false};
  httplib::ThreadPool workers_;
  std::mutex gateMutex_;                  // gate_ as the workers see it
  std::unique_ptr<ConnectionGate> gate_;  // ended before the workers
};

}  // namespace placewise::demo
