// Items worked on by a few threads at once and handed on one by one in
// their order on the calling thread, so that what is printed of them is
// the same as if they were done one after another. Only a few items are
// in flight at once: a slot is reused for a later item once its item was
// handed on, so memory stays flat however many items there are.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace placewise {

// The threads that work on `items` items beside the calling thread: none
// for a single item, else one fewer than the processors, at most three.
inline std::size_t helperThreadsFor(std::size_t items) {
  if (items < 2) return 0;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4) - 1;
}

template <typename Slot>
class OrderedWork {
 public:
  // `inFlight` slots, at least one.
  explicit OrderedWork(std::size_t inFlight) : slots_(std::max<std::size_t>(inFlight, 1)), states_(slots_.size()) {}

  // work(worker, item, slot) for items 0 to count - 1, on `helpers` threads
  // of their own (workers 0 to helpers - 1) and on the calling thread
  // (worker `helpers`) while it waits; hand(item, slot) on the calling
  // thread in item order, each once its work is done. What work throws is
  // thrown again in its item's turn, after the helpers are stopped. One
  // run for each OrderedWork.
  template <typename Work, typename Hand>
  void run(std::size_t count, std::size_t helpers, Work work, Hand hand) {
    count_ = count;
    std::vector<std::jthread> threads;
    const Stopper stopper{*this};
    for (std::size_t w = 0; w < helpers; ++w)
      threads.emplace_back([this, w, &work] {
        while (workOne(w, work, false)) {
        }
      });
    for (std::size_t item = 0; item < count; ++item) {
      Slot& slot = awaitItem(item, helpers, work);
      hand(item, slot);
      release();
    }
  }

 private:
  struct State {
    bool done = false;
    std::exception_ptr failure;
  };

  // Tells the helpers to stop, so that leaving run() early (hand threw)
  // joins them instead of waiting for work that will never be handed on.
  struct Stopper {
    OrderedWork& work;
    ~Stopper() {
      const std::lock_guard lock(work.mutex_);
      work.stopped_ = true;
      work.slotFree_.notify_all();
    }
  };

  bool claimable() const { return next_ < count_ && next_ < handed_ + slots_.size(); }
  // A helper that found every slot taken waits until half of them are
  // free, so that it is woken once for a run of items rather than for each.
  bool worthWaking() const { return next_ >= count_ || next_ + slots_.size() / 2 < handed_ + slots_.size(); }

  // Claims the next item and works on it: false when there is none to
  // claim, at once for the calling thread, and for a helper once every
  // item is claimed or the run stopped.
  template <typename Work>
  bool workOne(std::size_t worker, Work& work, bool calling) {
    std::size_t item = 0;
    {
      std::unique_lock lock(mutex_);
      if (!calling && !claimable() && next_ < count_) {
        ++waitingHelpers_;
        slotFree_.wait(lock, [this] { return stopped_ || worthWaking(); });
        --waitingHelpers_;
      }
      if (stopped_ || !claimable()) return false;
      item = next_++;
    }
    std::exception_ptr failure;
    try {
      work(worker, item, slots_[item % slots_.size()]);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    states_[item % slots_.size()] = {true, failure};
    if (callerWaiting_) itemDone_.notify_one();
    return true;
  }

  // The item's slot once its work is done; the calling thread works on
  // items not yet claimed while it waits.
  template <typename Work>
  Slot& awaitItem(std::size_t item, std::size_t helpers, Work& work) {
    State& state = states_[item % slots_.size()];
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (!state.done && !claimable()) {
          callerWaiting_ = true;
          itemDone_.wait(lock, [&] { return state.done || claimable(); });
          callerWaiting_ = false;
        }
        if (state.done) break;
      }
      workOne(helpers, work, true);
    }
    state.done = false;
    if (state.failure) std::rethrow_exception(std::exchange(state.failure, nullptr));
    return slots_[item % slots_.size()];
  }

  void release() {
    const std::lock_guard lock(mutex_);
    ++handed_;
    if (waitingHelpers_ > 0 && worthWaking()) slotFree_.notify_all();
  }

  std::vector<Slot> slots_;
  std::vector<State> states_;
  std::mutex mutex_;
  std::condition_variable itemDone_, slotFree_;
  std::size_t count_ = 0, next_ = 0, handed_ = 0;
  std::size_t waitingHelpers_ = 0;
  bool callerWaiting_ = false;
  bool stopped_ = false;
};

}  // namespace placewise
