// The main window's wait for a transfer it started: the window keeps
// painting and handling its events, with the progress bar as a busy
// indicator, until the transfer ends, is cancelled (Escape, the window
// closing, the program ending) or its deadline comes. The transfer wakes
// the wait when it ends, and so does a cancel, so the wait ends at once.
#pragma once

#include <QProgressBar>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "app/busy_state.hpp"

namespace placewise {

class LoadWait {
 public:
  LoadWait(QWidget* window, QProgressBar* bar, BusyState& busy);

  // Waits until `ended` answers true; `wakeWhenEnded` hands the wait's
  // wake-up to the transfer, which calls it when it ends. The wait ends at
  // `deadline` at the latest, which `ended` is to count as an end. Throws
  // TransferError (cancelled) when the wait is cancelled or the program is
  // ending. A wait may run inside another; each is woken as it should be.
  void await(const std::function<bool()>& ended, const std::function<void(std::function<void()>)>& wakeWhenEnded,
             std::optional<std::chrono::steady_clock::time_point> deadline = {});
  // Ends the wait in progress, if any, as cancelled.
  void cancel();
  // The window was closed: a wait ends, and none runs while it stays hidden.
  void windowClosed();

 private:
  QWidget* window_;
  QProgressBar* bar_;
  BusyState& busy_;
  bool cancelled_ = false;
  bool windowClosed_ = false;
  // Wakes the wait in progress, if any.
  std::function<void()> wake_;
};

}  // namespace placewise
