// The main window's busy state: every control but "Exit" disabled and the
// wait cursor while an action runs. "Exit" stays enabled so the program can
// be ended at any moment, a transfer in progress included. The controls' own
// parts (scroll bars, view ports) follow their control and are left alone.
// Not a stack: one leave restores everything, so an action nested in
// another leaves it early and the outer one leaves again. The window's
// paints are held for the first moment of the busy state, and the controls'
// changes are made quietly, so a quick action does not redraw every
// control, the banner's browser view among them, nor show the wait cursor
// and the busy indicator and take them away again (paint_hold.hpp).
#pragma once

#include <QList>
#include <QProgressBar>
#include <QWidget>
#include <functional>

#include "app/paint_hold.hpp"

namespace placewise {

class BusyState {
 public:
  // `controls` are the window's controls, `exit` the one left enabled and
  // `bar` the progress bar, shown as a busy indicator when one is due.
  BusyState(QWidget* window, const QList<QWidget*>& controls, QWidget* exit, QProgressBar* bar);

  void enter();
  // Enables the controls again and runs `whileQuiet` with them, quietly;
  // the focus goes to `focusTo` when given, as the controls are enabled,
  // so that a focus back where it was before redraws nothing.
  void leave(QWidget* focusTo, const std::function<void()>& whileQuiet);
  bool active() const { return active_; }

  // Whether the window's paints are still held (the action's first moment).
  bool holdingPaints() const { return paints_.holding(); }
  // Whether the progress bar is due as a busy indicator: set while a
  // transfer is awaited, shown with the rest of the busy look.
  bool indicatorDue = false;

 private:
  // The wait cursor, and the busy indicator when one is due: the busy look
  // once the busy state's first moment has passed.
  void showBusyLook();

  QWidget* window_;
  const QList<QWidget*>& controls_;
  QWidget* exit_;
  QProgressBar* bar_;
  PaintHold paints_;
  bool active_ = false;
};

}  // namespace placewise
