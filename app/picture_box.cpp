#include "app/picture_box.hpp"

#include <QPainter>
#include <QStyle>

namespace placewise {

// As a label draws its picture, without the disabled variant.
void PictureBox::paintEvent(QPaintEvent* event) {
  if (pixmap().isNull()) return QLabel::paintEvent(event);
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemPixmap(&painter, contentsRect(), static_cast<int>(alignment()), pixmap());
}

}  // namespace placewise
