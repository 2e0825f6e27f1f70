// Tells one waiter that work running on another thread has ended, so the
// waiter can sleep instead of asking again and again.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace placewise {

class EndSignal {
 public:
  // Calls `callback` once the work has ended: at once, on this thread, when
  // it already has; otherwise later, on the thread that ends the work. A
  // later call replaces a callback not yet called. The callback must not
  // block or wait for the work's owner.
  void whenEnded(std::function<void()> callback) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_) {
        callback_ = std::move(callback);
        return;
      }
    }
    if (callback) callback();
  }

  // Marks the work ended (after its result was stored) and calls the
  // callback waiting, if any, on this thread.
  void end() {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      callback.swap(callback_);
    }
    if (callback) callback();
  }

 private:
  std::mutex mutex_;
  bool ended_ = false;
  std::function<void()> callback_;
};

}  // namespace placewise
