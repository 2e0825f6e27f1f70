#include "app/paint_hold.hpp"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>

namespace placewise {

PaintHold::PaintHold(QWidget* window) : window_(window) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, window_, [this] { release(); });
}

void PaintHold::start() {
  if (holding_ || !window_->updatesEnabled()) return;
  holding_ = true;
  window_->setUpdatesEnabled(false);
  timer_.start(kMoment);
}

void PaintHold::release() {
  if (!holding_) return;
  holding_ = false;
  timer_.stop();
  layOutLists();
  window_->setUpdatesEnabled(true);
  // The toolkit asks for one paint at a time and asks again only once that
  // paint is done; a paint request that came while updates were off was
  // dropped and never counted as done, so the window would stay as drawn
  // before. A paint request of our own sets it going again; it comes after
  // the events already waiting, so it draws everything at once.
  QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

// A list lays its rows out after a change, in a later event, and asks for a
// paint of its own when it has: done now, the one paint covers it.
void PaintHold::layOutLists() {
  for (QAbstractItemView* list : window_->findChildren<QAbstractItemView*>())
    if (list->window() == window_ && list->isVisible()) list->doItemsLayout();
}

}  // namespace placewise
