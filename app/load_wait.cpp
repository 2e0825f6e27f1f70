// The wait's busy indicator and its ends: the transfer's own, a cancel and
// the window's closing.
#include "app/load_wait.hpp"

#include <utility>

#include "app/transfer_wait.hpp"
#include "service/transfer.hpp"

namespace placewise {
namespace {

// The progress bar as a busy indicator for as long as it lives, drawn
// enabled (it takes no input) though the busy state disabled it; its range,
// value, state and visibility are put back afterwards for the steps that
// drive it. While the busy state's paints are held it is only due, and
// shows with the rest of the busy look: a quick transfer neither shows nor
// hides it.
class BusyIndicator {
 public:
  BusyIndicator(QProgressBar* bar, BusyState& busy)
      : bar_(bar), busy_(busy), dueBefore_(busy.indicatorDue), minimum_(bar->minimum()), maximum_(bar->maximum()),
        value_(bar->value()), enabled_(bar->isEnabled()), visible_(bar->isVisibleTo(bar->parentWidget())) {
    bar_->setRange(0, 0);
    bar_->setEnabled(true);
    busy_.indicatorDue = true;
    if (!busy_.holdingPaints()) bar_->show();
  }
  // Hidden first: a shown bar repaints at once when its value changes.
  ~BusyIndicator() {
    busy_.indicatorDue = dueBefore_;
    bar_->hide();
    bar_->setRange(minimum_, maximum_);
    bar_->setValue(value_);
    bar_->setEnabled(enabled_);
    bar_->setVisible(visible_);
  }
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

 private:
  QProgressBar* bar_;
  BusyState& busy_;
  bool dueBefore_;
  int minimum_, maximum_, value_;
  bool enabled_, visible_;
};

}  // namespace

LoadWait::LoadWait(QWidget* window, QProgressBar* bar, BusyState& busy) : window_(window), bar_(bar), busy_(busy) {}

// The wake-up of a wait this one runs inside is put back afterwards.
void LoadWait::await(const std::function<bool()>& ended,
                     const std::function<void(std::function<void()>)>& wakeWhenEnded,
                     std::optional<std::chrono::steady_clock::time_point> deadline) {
  cancelled_ = false;
  bool done = false;
  {
    const BusyIndicator indicator(bar_, busy_);
    TransferWait wait;
    wakeWhenEnded(wait.wakeUp());
    const std::function<void()> outerWake = std::exchange(wake_, wait.wakeUp());
    // A window closed (and not shown again) starts no further transfer.
    done = wait.run(ended, [this] { return cancelled_ || (windowClosed_ && !window_->isVisible()); }, deadline);
    wake_ = outerWake;
  }
  if (!done) throw TransferError(FailureKind::Cancelled, "cancelled");
}

void LoadWait::cancel() {
  cancelled_ = true;
  if (wake_) wake_();
}

void LoadWait::windowClosed() {
  windowClosed_ = true;
  cancel();
}

}  // namespace placewise
