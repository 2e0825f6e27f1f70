/*
 * Paints the artwork for the box's current size and pixel ratio, paints it again whenever a paint
 * finds a different ratio, and draws the pixmap and frame through the style rather than the
 * label's own painting.
 */
#include "app/picture_box.hpp"

#include <QPainter>
#include <QStyle>
#include <utility>

namespace placewise {

void PictureBox::setArtwork(Artwork artwork) {
  artwork_ = std::move(artwork);
  setPixmap(artwork_(size(), devicePixelRatioF()));
}

// As a label draws its picture, without the disabled variant.
void PictureBox::paintEvent(QPaintEvent* event) {
  if (artwork_ && !qFuzzyCompare(pixmap().devicePixelRatio(), devicePixelRatioF()))
    setPixmap(artwork_(size(), devicePixelRatioF()));
  if (pixmap().isNull()) return QLabel::paintEvent(event);
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemPixmap(&painter, contentsRect(), static_cast<int>(alignment()), pixmap());
}

}  // namespace placewise
