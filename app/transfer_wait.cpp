#include "app/transfer_wait.hpp"

#include <QEventLoop>
#include <QTimer>

namespace placewise {

// A local event loop rather than repeated processEvents calls: it sleeps
// until an event or the next check comes, and it ends when the application
// quits, so a window closed meanwhile never waits for the work. A stop
// wins over an end that came in the same moment.
bool handleEventsUntil(const std::function<bool()>& ended, const std::function<bool()>& stopped) {
  const auto stop = [&] { return stopped && stopped(); };
  if (ended()) return true;
  if (stop()) return false;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (ended() || stop()) loop.quit();
  });
  check.start(10);
  loop.exec();
  return !stop() && ended();
}

}  // namespace placewise
