// Work that must not hold up a window (the record read or written, results
// fetched) run on a thread of a pool kept for it, with its outcome handed
// back on the window thread only while the window lives: a window closed
// meanwhile never hears of it, and the work never touches the window.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <utility>

namespace placewise {

// Runs `task` on one of the window tasks' threads and returns at once.
// Tasks run side by side, as many at once as the pool has threads; each must
// catch what it throws.
void startWindowTask(std::function<void()> task);

// Calls `then` on the window thread, later, unless `context` is gone by
// then. Safe from any thread.
inline void callBack(const QPointer<QObject>& context, std::function<void()> then) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [context, then = std::move(then)] { if (context) then(); },
      Qt::QueuedConnection);
}

// Runs `work` off the window thread, then `done(result)` on it while
// `context` lives. `work` gets nothing of the window but what it captured
// by value, and must not throw.
template <class Work, class Done>
void runThenCallback(QObject* context, Work work, Done done) {
  const QPointer<QObject> alive(context);
  startWindowTask([alive, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
    callBack(alive, [done = std::move(done), result]() mutable { done(std::move(*result)); });
  });
}

}  // namespace placewise
