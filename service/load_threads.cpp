// Every load queued finds a thread: it wakes one of the waiting threads when
// there are more of them than loads queued, else starts one. A thread takes
// loads until the queue is empty, then waits.
#include "service/load_threads.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace placewise {

LoadThreads& LoadThreads::shared() {
  // Never destroyed: threads still waiting while the program ends use it.
  static LoadThreads* threads = new LoadThreads;
  return *threads;
}

void LoadThreads::run(std::function<void()> load) {
  std::unique_lock lock(mutex_);
  const std::uint64_t number = ++lastNumber_;
  queued_.push_back({number, std::move(load)});
  if (queued_.size() <= waiting_) {
    lock.unlock();
    wake_.notify_one();
    return;
  }
  lock.unlock();
  try {
    std::thread([this] { serve(); }).detach();
  } catch (...) {
    // Unless a thread has taken it meanwhile, the load is not run at all.
    lock.lock();
    const auto left = std::find_if(queued_.begin(), queued_.end(), [&](const Queued& q) { return q.number == number; });
    if (left == queued_.end()) return;
    queued_.erase(left);
    throw;
  }
}

std::size_t LoadThreads::unfinished() {
  std::lock_guard lock(mutex_);
  return queued_.size() + running_;
}

void LoadThreads::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!queued_.empty()) {
      std::function<void()> load = std::move(queued_.front().load);
      queued_.pop_front();
      ++running_;
      lock.unlock();
      load();
      load = nullptr;
      lock.lock();
      --running_;
    }
    ++waiting_;
    const bool woken = wake_.wait_for(lock, kIdleTime, [this] { return !queued_.empty(); });
    --waiting_;
    if (!woken) return;
  }
}

void CountedLoads::start(std::function<void()> load) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  try {
    LoadThreads::shared().run([this, load = std::move(load)] {
      load();
      ended();
    });
  } catch (...) {
    ended();
    throw;
  }
}

// The count is lowered under the lock: wait() cannot return, and the owner
// cannot be destroyed, until the load no longer touches it.
void CountedLoads::ended() {
  std::lock_guard lock(mutex_);
  --running_;
  ended_.notify_all();
}

void CountedLoads::wait() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace placewise
