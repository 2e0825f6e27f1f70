#include "app/paint_hold.hpp"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace placewise {

PaintHold::PaintHold(QWidget* window) : window_(window) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, window_, [this] {
    if (const auto showBusy = std::exchange(showBusy_, {})) showBusy();
    release();
  });
}

void PaintHold::start(std::function<void()> showBusy) {
  if (holding_) return;
  if (!window_->updatesEnabled()) return showBusy();
  holding_ = true;
  showBusy_ = std::move(showBusy);
  window_->installEventFilter(this);
  timer_.start(kMoment);
}

void PaintHold::release() {
  if (!holding_) return;
  holding_ = false;
  showBusy_ = nullptr;
  timer_.stop();
  window_->removeEventFilter(this);
  deliverHeldNotices();
  layOutLists();
  // The toolkit asks the window for one paint at a time and asks again only
  // once that paint is done; the request held back here was never done, so
  // without a new one the window would stay as drawn before. This request
  // comes after the events already waiting, so it draws everything at once.
  QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

// The notices are only held while paints are; the application's filter
// sees the notice of every widget whose state the change touches, the
// parts of the controls (view ports, scroll bars) included.
void PaintHold::quietly(const std::function<void()>& change) {
  if (!holding_) return change();
  quiet_ = true;
  QCoreApplication::instance()->installEventFilter(this);
  change();
  QCoreApplication::instance()->removeEventFilter(this);
  quiet_ = false;
}

bool PaintHold::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::UpdateRequest) return holding_;
  if (!quiet_ || event->type() != QEvent::EnabledChange || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window_) return false;
  holdNotice(widget);
  return true;
}

// A notice comes after the state changed: the state before is the other one.
void PaintHold::holdNotice(QWidget* widget) {
  const auto held = std::find_if(heldNotices_.begin(), heldNotices_.end(),
                                 [widget](const auto& notice) { return notice.first == widget; });
  if (held == heldNotices_.end()) heldNotices_.emplace_back(widget, !widget->isEnabled());
}

// A widget back in its state before gets no notice: it looks as it did. The
// others are told now, as the toolkit would have told them, and redraw.
void PaintHold::deliverHeldNotices() {
  for (const auto& [widget, enabledBefore] : std::exchange(heldNotices_, {})) {
    if (!widget || widget->isEnabled() == enabledBefore) continue;
    QEvent notice(QEvent::EnabledChange);
    QCoreApplication::sendEvent(widget, &notice);
  }
}

// A list lays its rows out after a change, in a later event, and asks for a
// paint of its own when it has: done now, the one paint covers it.
void PaintHold::layOutLists() {
  for (QAbstractItemView* list : window_->findChildren<QAbstractItemView*>())
    if (list->window() == window_ && list->isVisible()) list->doItemsLayout();
}

}  // namespace placewise
