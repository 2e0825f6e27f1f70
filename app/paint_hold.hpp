// A window's paints held back for the first moments of an action, so an
// action that ends within them shows its result in one paint, without the
// busy look (every control greyed) drawn first and drawn away again, and
// without the time those paints take. A longer action shows the busy look
// once the moment has passed, and only then the busy pointer. Input is not
// affected.
//
// While paints are held the window still collects what needs drawing; the
// one paint at the end draws only that. Controls disabled and enabled
// again within the moment look as they did, so their notices of the change
// are held too and only those still changed at the end are delivered: a
// quick action redraws the lists and labels it changed, not every control.
// The same holds for the focus: a control that gives it up and has it back
// within the moment is not told, and does not redraw (a list redraws all
// its rows for a change of focus).
// A list's scroll bars shown when the moment starts stay shown until it
// ends, so a list emptied and filled again is not sized anew twice, and its
// column headers with it.
#pragma once

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace placewise {

class PaintHold : public QObject {
 public:
  explicit PaintHold(QWidget* window);

  // Holds the window's paints for a moment, unless they are held already.
  // `showBusy` shows the rest of the busy look (the busy pointer, a busy
  // indicator): when the moment passes with the action still running, or at
  // once when paints are not held. Setting the pointer costs a round trip
  // to the windowing system each way.
  void start(std::function<void()> showBusy);
  bool holding() const { return holding_; }
  // Paints resume: the held notices of controls still changed are
  // delivered, and one paint of what changed is asked for.
  void release();
  // Runs `change`, which enables or disables controls of the window; while
  // paints are held, the controls' notices of the change wait for release().
  void quietly(const std::function<void()>& change);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void holdNotice(QWidget* widget);
  void deliverHeldNotices();
  void deliverFocusChange();
  QList<QAbstractItemView*> shownLists() const;
  void layOutLists();
  void holdScrollBars();
  void releaseScrollBars();

  // Below what a user sees as a delay.
  static constexpr std::chrono::milliseconds kMoment{100};

  QWidget* window_;
  QTimer timer_;
  bool holding_ = false;
  bool quiet_ = false;
  std::function<void()> showBusy_;
  // Widgets whose enabled-change notice is held, each with its state before.
  std::vector<std::pair<QPointer<QWidget>, bool>> heldNotices_;
  // The focus widget when paints were held, and whether a focus change of
  // the window's widgets was held since.
  QPointer<QWidget> focusBefore_;
  // The lists' scroll bars kept shown while paints are held.
  std::vector<std::pair<QPointer<QAbstractScrollArea>, Qt::Orientation>> heldScrollBars_;
  bool focusChangeHeld_ = false;
};

}  // namespace placewise
