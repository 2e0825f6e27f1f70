// A picture box: a label that shows its picture alone, and shows it the
// same whether it is enabled or not. A disabled picture box only stops
// taking input; it keeps its look, so the busy state of a window does not
// grey its artwork (and does not spend a repaint on making it grey).
#pragma once

#include <QLabel>
#include <QPixmap>
#include <functional>

namespace placewise {

class PictureBox : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // Paints a picture for a size and a device pixel ratio.
  using Artwork = std::function<QPixmap(QSize, qreal)>;
  // Shows `artwork` painted for the box's size at the screen's pixel ratio,
  // and paints it anew when the box is drawn at another ratio (a window
  // moved to a screen of another scale).
  void setArtwork(Artwork artwork);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Artwork artwork_;
};

}  // namespace placewise
