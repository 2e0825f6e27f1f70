// Waiting for work that runs on another thread while the windows keep
// painting and handling their events. The work wakes the wait when it ends,
// so the wait ends at once and nothing is asked over and over meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace placewise {

class TransferWait {
 public:
  TransferWait();
  // Wake-ups that come later do nothing.
  ~TransferWait();
  TransferWait(const TransferWait&) = delete;
  TransferWait& operator=(const TransferWait&) = delete;

  // A wake-up that makes a running wait look at its conditions again. Any
  // thread may call it at any time, also before the wait runs or after it
  // is over and this object gone; it never blocks.
  std::function<void()> wakeUp() const;

  // Runs the event loop until `ended()` or `stopped()` answers true (they
  // are asked at the start and at each wake-up), `deadline` has come, or
  // the application is quitting. True when it ended; a stop wins over an
  // end that came in the same moment.
  bool run(const std::function<bool()>& ended, const std::function<bool()>& stopped = {},
           std::optional<std::chrono::steady_clock::time_point> deadline = {});

 private:
  struct Link;
  std::shared_ptr<Link> link_;
};

}  // namespace placewise
