// Threads that run page loads, kept between loads: a sheet's pages, loaded
// one after another or several at once, would otherwise each start a thread
// of their own, and starting one costs as much as a page's fetch. A load
// runs on a waiting thread, or on a new one when none waits; a thread left
// waiting for a while ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace placewise {

class LoadThreads {
 public:
  // The program's one set; it lives until the program ends.
  static LoadThreads& shared();

  // Runs `load` on a kept thread and returns at once; throws
  // std::system_error, and never runs `load`, when no thread can be started
  // for it.
  void run(std::function<void()> load);

  // Loads queued or running now.
  std::size_t unfinished();

 private:
  LoadThreads() = default;
  void serve();

  // How long a thread waits for another load before it ends.
  static constexpr std::chrono::seconds kIdleTime{10};

  std::mutex mutex_;  // guards the members below
  std::condition_variable wake_;
  struct Queued {
    std::uint64_t number;
    std::function<void()> load;
  };
  std::deque<Queued> queued_;
  std::uint64_t lastNumber_ = 0;
  std::size_t waiting_ = 0;  // threads waiting for a load
  std::size_t running_ = 0;  // loads running
};

// Work run on the kept load threads and counted, so that its owner can
// wait, before it goes, until none of it still runs.
class CountedLoads {
 public:
  // Runs `load` on a kept thread; throws std::system_error, and never runs
  // `load`, when no thread can be started for it.
  void start(std::function<void()> load);
  // Returns once every load started has ended.
  void wait();

 private:
  void ended();

  std::mutex mutex_;  // running_
  std::condition_variable ended_;
  std::size_t running_ = 0;
};

}  // namespace placewise
