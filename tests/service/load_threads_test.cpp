// The kept load threads: loads that wait for one another each get a thread
// of their own, and a later load runs on a thread an earlier one left
// waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "service/load_threads.hpp"

namespace placewise {
namespace {

using namespace std::chrono_literals;

// Loads that each wait until all `expected` have begun, and the threads
// they ran on.
struct Round {
  explicit Round(int expected) : expected(expected) {}

  // False when the others did not begin within the time allowed.
  bool join() {
    std::unique_lock lock(mutex);
    ++begun;
    threads.insert(::gettid());
    changed.notify_all();
    return changed.wait_for(lock, 10s, [&] { return begun >= expected; });
  }

  // Waits for every load to have ended; how many saw all the others begin.
  int met() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 20s, [&] { return ended == expected; });
    return allMet;
  }

  void end(bool all) {
    std::lock_guard lock(mutex);
    allMet += all ? 1 : 0;
    ++ended;
    changed.notify_all();
  }

  const int expected;
  std::mutex mutex;
  std::condition_variable changed;
  int begun = 0, ended = 0, allMet = 0;
  std::set<pid_t> threads;
};

// The system's id of the thread a load ran on: never that of another thread
// while the process runs, unlike a thread id the C library hands out again.
pid_t threadOfOneLoad() {
  std::promise<pid_t> ranOn;
  LoadThreads::shared().run([&] { ranOn.set_value(::gettid()); });
  return ranOn.get_future().get();
}

TEST(LoadThreads, LoadsWaitingForOneAnotherEachGetAThread) {
  // A load queued behind a busy thread would never begin, and the others
  // would wait for it in vain.
  constexpr int kLoads = 12;
  Round round(kLoads);
  for (int i = 0; i < kLoads; ++i) LoadThreads::shared().run([&] { round.end(round.join()); });
  EXPECT_EQ(round.met(), kLoads);
  EXPECT_EQ(round.threads.size(), static_cast<std::size_t>(kLoads));
}

TEST(LoadThreads, LaterLoadRunsOnAThreadLeftWaiting) {
  // Each load comes a while after the last has ended, when no thread is
  // still busy with one: the first thread is then waiting, or has ended.
  // Other threads may be waiting too, so one of the later loads finds it.
  const pid_t first = threadOfOneLoad();
  bool again = false;
  for (int tries = 0; tries < 200 && !again; ++tries) {
    std::this_thread::sleep_for(10ms);
    again = threadOfOneLoad() == first;
  }
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace placewise
