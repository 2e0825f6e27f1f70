// The busy state's steps; a control that is disabled with the focus would
// pass it on through every control, so the focus goes to "Exit" first.
#include "app/busy_state.hpp"

#include <QApplication>

namespace placewise {

BusyState::BusyState(QWidget* window, const QList<QWidget*>& controls, QWidget* exit, QProgressBar* bar)
    : window_(window), controls_(controls), exit_(exit), bar_(bar), paints_(window) {}

void BusyState::showBusyLook() {
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
  else QApplication::setOverrideCursor(Qt::WaitCursor);
  if (indicatorDue) bar_->show();
}

// A control that is disabled with the focus passes it to the next enabled
// one, and so on through every control to "Exit", each redrawn on the way:
// it goes to "Exit" at once instead.
void BusyState::enter() {
  active_ = true;
  paints_.start([this] { showBusyLook(); });
  if (QWidget* focused = window_->focusWidget(); focused && focused != exit_) exit_->setFocus();
  paints_.quietly([this] {
    for (QWidget* control : controls_)
      if (control != exit_) control->setEnabled(false);
  });
}

void BusyState::leave(QWidget* focusTo, const std::function<void()>& whileQuiet) {
  active_ = false;
  paints_.quietly([&] {
    for (QWidget* control : controls_) control->setEnabled(true);
    whileQuiet();
  });
  if (focusTo) focusTo->setFocus();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  paints_.release();
}

}  // namespace placewise
