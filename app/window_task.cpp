// The window tasks' pool: a few threads of its own, so that a task waiting
// on the record's lock or a stalled service never holds up Qt's shared
// pool, and enough that a fetch and a read of the record run side by side.
#include <QThreadPool>

#include "app/window_task.hpp"

namespace placewise {
namespace {

constexpr int kTaskThreads = 4;

QThreadPool& taskPool() {
  // Never destroyed: a task still running while the program ends keeps it.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(kTaskThreads);
    return p;
  }();
  return *pool;
}

}  // namespace

void startWindowTask(std::function<void()> task) { taskPool().start(std::move(task)); }

}  // namespace placewise
