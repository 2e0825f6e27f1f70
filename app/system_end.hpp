// The system's requests to end the program: the signals SIGTERM, SIGHUP and
// SIGINT, and the desktop session ending. Each becomes one call of a
// function on the event loop, so the program can close its main window the
// normal way (removing its working files) instead of dying where it stands.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace placewise {

// One watch at a time. While it lives, the three signals are caught; a
// second signal of the same kind gets the system's default action, so a
// program that cannot end normally can still be ended. A session end is
// the toolkit's quit request from the windowing system.
class SystemEndWatch : public QObject {
  Q_OBJECT
 public:
  explicit SystemEndWatch(std::function<void()> end, QObject* parent = nullptr);
  ~SystemEndWatch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void signalArrived();

  std::function<void()> end_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace placewise
