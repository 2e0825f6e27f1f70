#include "app/program_style.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTransform>

namespace placewise {

namespace {

// The parts of an option every element's drawing depends on.
QString optionKey(const char* element, const QStyleOption& option, qreal ratio) {
  return QStringLiteral("placewise-%1-%2x%3@%4-s%5-d%6-p%7")
      .arg(QLatin1String(element))
      .arg(option.rect.width())
      .arg(option.rect.height())
      .arg(ratio)
      .arg(static_cast<uint>(option.state))
      .arg(static_cast<int>(option.direction))
      .arg(option.palette.cacheKey());
}

QString focusFrameKey(const QStyleOptionFocusRect& focus, qreal ratio) {
  return optionKey("focus", focus, ratio) + QStringLiteral("-b%1").arg(focus.backgroundColor.rgba());
}

QString scrollBarKey(const QStyleOptionSlider& bar, qreal ratio) {
  return optionKey("scrollbar", bar, ratio) + QStringLiteral("-a%1-c%2-o%3-r%4,%5-v%6,%7-k%8,%9-u%10")
                                                  .arg(static_cast<int>(bar.activeSubControls))
                                                  .arg(static_cast<int>(bar.subControls))
                                                  .arg(static_cast<int>(bar.orientation))
                                                  .arg(bar.minimum)
                                                  .arg(bar.maximum)
                                                  .arg(bar.sliderPosition)
                                                  .arg(bar.sliderValue)
                                                  .arg(bar.pageStep)
                                                  .arg(bar.singleStep)
                                                  .arg(bar.upsideDown);
}

// Draws an element from its kept picture, made by `draw` with the option's
// rectangle at the picture's origin when there is none yet. A painter that
// turns or scales what it draws gets the element drawn afresh.
template <class Option, class Draw>
bool drawKept(const QString& key, const Option& option, QPainter* painter, Draw&& draw) {
  if (painter->worldTransform().type() > QTransform::TxTranslate || option.rect.isEmpty()) return false;
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    const qreal ratio = painter->device()->devicePixelRatio();
    QImage image(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    Option atOrigin = option;
    atOrigin.rect.moveTo(0, 0);
    {
      QPainter onPicture(&image);
      onPicture.setRenderHints(painter->renderHints());
      draw(atOrigin, &onPicture);
    }
    picture = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, picture);
  }
  painter->drawPixmap(option.rect.topLeft(), picture);
  return true;
}

}  // namespace

ProgramStyle::ProgramStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
  if (element == PE_FrameFocusRect && focus &&
      drawKept(focusFrameKey(*focus, painter->device()->devicePixelRatio()), *focus, painter,
               [&](const QStyleOptionFocusRect& atOrigin, QPainter* onPicture) {
                 QProxyStyle::drawPrimitive(element, &atOrigin, onPicture, widget);
               }))
    return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// A scroll bar that fades in and out is drawn afresh: its look changes
// with time, not with its option.
void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control == CC_ScrollBar && bar && !styleHint(SH_ScrollBar_Transient, option, widget) &&
      drawKept(scrollBarKey(*bar, painter->device()->devicePixelRatio()), *bar, painter,
               [&](const QStyleOptionSlider& atOrigin, QPainter* onPicture) {
                 QProxyStyle::drawComplexControl(control, &atOrigin, onPicture, widget);
               }))
    return;
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void useProgramStyle() {
  if (!dynamic_cast<ProgramStyle*>(QApplication::style()))
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

}  // namespace placewise
