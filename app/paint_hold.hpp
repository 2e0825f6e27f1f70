// A window's paints held back for the first moments of an action, so an
// action that ends within them shows its result in one paint, without the
// busy look (every control greyed) drawn first and drawn away again, and
// without the time those paints take. A longer action shows the busy look
// once the moment has passed. Input is not affected.
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

namespace placewise {

class PaintHold {
 public:
  explicit PaintHold(QWidget* window);

  // Holds the window's paints for a moment, unless they are held already.
  void start();
  // Paints resume, and one paint of the whole window is asked for.
  void release();

 private:
  void layOutLists();

  // Below what a user sees as a delay.
  static constexpr std::chrono::milliseconds kMoment{100};

  QWidget* window_;
  QTimer timer_;
  bool holding_ = false;
};

}  // namespace placewise
