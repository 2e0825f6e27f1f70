#include "app/paint_hold.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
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
  focusBefore_ = QApplication::focusWidget();
  QCoreApplication::instance()->installEventFilter(this);
  holdScrollBars();
  timer_.start(kMoment);
}

void PaintHold::release() {
  if (!holding_) return;
  holding_ = false;
  showBusy_ = nullptr;
  timer_.stop();
  QCoreApplication::instance()->removeEventFilter(this);
  deliverFocusChange();
  deliverHeldNotices();
  layOutLists();
  releaseScrollBars();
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
  change();
  quiet_ = false;
}

bool PaintHold::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == window_ && type == QEvent::UpdateRequest) return true;
  const bool focus = type == QEvent::FocusIn || type == QEvent::FocusOut;
  if (!(focus || (quiet_ && type == QEvent::EnabledChange)) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window_) return false;
  if (focus) focusChangeHeld_ = true;
  else holdNotice(widget);
  return true;
}

// Focus back where it was: nobody is told. Moved: the widget that had it
// and the one that has it now are told, as the toolkit would have told them.
void PaintHold::deliverFocusChange() {
  QWidget* now = QApplication::focusWidget();
  if (!std::exchange(focusChangeHeld_, false) || now == focusBefore_) return;
  if (focusBefore_ && focusBefore_->window() == window_) {
    QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(focusBefore_, &lost);
  }
  if (now && now->window() == window_) {
    QFocusEvent gained(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(now, &gained);
  }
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

namespace {

// A list's own call that lays it out only when a layout is due.
struct DueLayout : QAbstractItemView {
  using QAbstractItemView::executeDelayedItemsLayout;
};

QScrollBar* scrollBar(const QAbstractScrollArea* list, Qt::Orientation orientation) {
  return orientation == Qt::Vertical ? list->verticalScrollBar() : list->horizontalScrollBar();
}

Qt::ScrollBarPolicy scrollBarPolicy(const QAbstractScrollArea* list, Qt::Orientation orientation) {
  return orientation == Qt::Vertical ? list->verticalScrollBarPolicy() : list->horizontalScrollBarPolicy();
}

void setScrollBarPolicy(QAbstractScrollArea* list, Qt::Orientation orientation, Qt::ScrollBarPolicy policy) {
  if (orientation == Qt::Vertical) list->setVerticalScrollBarPolicy(policy);
  else list->setHorizontalScrollBarPolicy(policy);
}

}  // namespace

// The window's own lists that are shown (a dialog's are its own).
QList<QAbstractItemView*> PaintHold::shownLists() const {
  QList<QAbstractItemView*> lists = window_->findChildren<QAbstractItemView*>();
  lists.removeIf([this](const QAbstractItemView* list) { return list->window() != window_ || !list->isVisible(); });
  return lists;
}

// A list emptied and filled again within the moment, as a view of a race
// does, would hide its scroll bar while it is empty and show it again, and
// size its rows area and column headers anew each time, to be drawn again
// in the one paint though they end as they were. A scroll bar shown when
// the moment starts stays shown until the end, then follows the rows.
void PaintHold::holdScrollBars() {
  for (QAbstractItemView* list : shownLists()) {
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
      if (scrollBarPolicy(list, orientation) != Qt::ScrollBarAsNeeded || !scrollBar(list, orientation)->isVisible())
        continue;
      setScrollBarPolicy(list, orientation, Qt::ScrollBarAlwaysOn);
      heldScrollBars_.emplace_back(list, orientation);
    }
  }
}

void PaintHold::releaseScrollBars() {
  for (const auto& [list, orientation] : std::exchange(heldScrollBars_, {}))
    if (list) setScrollBarPolicy(list, orientation, Qt::ScrollBarAsNeeded);
}

// A list lays its rows out after a change, in a later event, and asks for a
// paint of its own when it has: done now, the one paint covers it. Only the
// lists that changed are laid out, as laying a list out redraws all its rows.
void PaintHold::layOutLists() {
  for (QAbstractItemView* list : shownLists()) (list->*&DueLayout::executeDelayedItemsLayout)();
}

}  // namespace placewise
