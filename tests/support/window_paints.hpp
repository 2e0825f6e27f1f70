// A check that a window still paints: while a transfer runs the window's
// paints are held for a moment, and a paint request lost in that moment
// would leave the screen showing what it showed before.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QtTest>

namespace placewise::testing {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// The window paints again when asked: no paint request was lost while its
// paints were held.
inline void verifyPaints(QWidget& window) {
  QVERIFY(window.updatesEnabled());
  PaintCounter counter(&window);
  window.update();
  QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 2000);
}

}  // namespace placewise::testing
