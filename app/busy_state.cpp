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
#include <QApplication>

#include "app/frmParser.hpp"

namespace placewise {

void frmParser::showBusyLook() {
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
  else QApplication::setOverrideCursor(Qt::WaitCursor);
  if (busyBarDue) pgBar->show();
}

void frmParser::enterBusyState() {
  busy = true;
  busyPaints.start([this] { showBusyLook(); });
  // A control that is disabled with the focus passes it to the next enabled
  // one, and so on through every control to "Exit", each redrawn on the way:
  // it goes to "Exit" at once instead.
  if (QWidget* focused = focusWidget(); focused && focused != cmdExit) cmdExit->setFocus();
  busyPaints.quietly([this] {
    for (QWidget* control : controls())
      if (control != cmdExit) control->setEnabled(false);
  });
}

void frmParser::leaveBusyState(QWidget* focusTo) {
  busy = false;
  busyPaints.quietly([this] {
    for (QWidget* control : controls()) control->setEnabled(true);
    updateMeetingTipsButton();
  });
  if (focusTo) focusTo->setFocus();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  busyPaints.release();
}

}  // namespace placewise
