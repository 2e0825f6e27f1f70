#include "app/transfer_wait.hpp"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <mutex>

namespace placewise {

// What a wake-up reaches: the running wait's event loop, while there is
// one. The lock keeps the loop alive while a wake-up posts to it; a call
// posted to a loop that is then destroyed is dropped with it.
struct TransferWait::Link {
  std::mutex mutex;
  QEventLoop* loop = nullptr;
  std::function<void()> check;  // used on the waiting thread only

  void attach(QEventLoop* running, std::function<void()> checkNow) {
    check = std::move(checkNow);
    std::lock_guard lock(mutex);
    loop = running;
  }
  void detach() {
    {
      std::lock_guard lock(mutex);
      loop = nullptr;
    }
    check = nullptr;
  }
};

TransferWait::TransferWait() : link_(std::make_shared<Link>()) {}

TransferWait::~TransferWait() { link_->detach(); }

std::function<void()> TransferWait::wakeUp() const {
  return [link = link_] {
    std::lock_guard lock(link->mutex);
    if (link->loop)
      QMetaObject::invokeMethod(
          link->loop, [link] {
            if (link->check) link->check();
          },
          Qt::QueuedConnection);
  };
}

// A local event loop rather than repeated processEvents calls: it sleeps
// until an event comes, and it ends when the application quits, so a window
// closed meanwhile never waits for the work. The deadline's timer is set
// again when it fired a little early.
bool TransferWait::run(const std::function<bool()>& ended, const std::function<bool()>& stopped,
                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  using namespace std::chrono;
  const auto stop = [&] { return stopped && stopped(); };
  if (ended()) return true;
  if (stop()) return false;
  QEventLoop loop;
  QTimer deadlineTimer;
  deadlineTimer.setSingleShot(true);
  deadlineTimer.setTimerType(Qt::PreciseTimer);
  // Whether the wait is over; if not, the deadline's timer is running.
  const auto over = [&] {
    if (ended() || stop()) return true;
    if (!deadline) return false;
    const auto left = ceil<milliseconds>(*deadline - steady_clock::now());
    if (left <= 0ms) return true;
    if (!deadlineTimer.isActive()) deadlineTimer.start(left);
    return false;
  };
  const auto check = [&] {
    if (over()) loop.quit();
  };
  QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, check);
  // Attached before the last look, so an end that comes in between wakes
  // the loop instead of being missed.
  link_->attach(&loop, check);
  if (!over()) loop.exec();
  link_->detach();
  return !stop() && ended();
}

}  // namespace placewise
