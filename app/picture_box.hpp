// A picture box: a label that shows its picture alone, and shows it the
// same whether it is enabled or not. A disabled picture box only stops
// taking input; it keeps its look, so the busy state of a window does not
// grey its artwork (and does not spend a repaint on making it grey).
#pragma once

#include <QLabel>

namespace placewise {

class PictureBox : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace placewise
