#include "app/program_style.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTextLayout>
#include <QTransform>
#include <QtMath>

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

// A cell that is a background and one line of text, with no picture, no
// check box and no editor over it.
bool plainCell(const QStyleOptionViewItem& cell) {
  constexpr QStyleOptionViewItem::ViewItemFeatures kExtras =
      QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  return !(cell.features & kExtras) && !(cell.state & QStyle::State_Editing) &&
         !(cell.displayAlignment & Qt::AlignJustify) && !cell.text.contains(QLatin1Char('\n')) &&
         !cell.text.contains(QChar::LineSeparator);
}

// The text as one line, unbroken, however wide.
QTextLine oneLine(QTextLayout& text, Qt::LayoutDirection direction, int width) {
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(direction);
  text.setTextOption(option);
  text.beginLayout();
  QTextLine line = text.createLine();
  line.setLineWidth(width);
  text.endLayout();
  return line;
}

// Where the base style draws a line of text: in a box as wide as the text
// rounded up to whole pixels, placed in the text area by the cell's
// alignment, and the text placed in that box by the same alignment.
QPointF textPosition(const QStyleOptionViewItem& cell, const QTextLine& line, const QRect& textArea) {
  const qreal width = line.naturalTextWidth();
  const QSize box(qCeil(width), qCeil(line.height()));
  const QPoint boxCorner = QStyle::alignedRect(cell.direction, cell.displayAlignment, box, textArea).topLeft();
  const Qt::Alignment horizontal = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
  const qreal spare = box.width() - width;
  const qreal inBox = horizontal & Qt::AlignRight ? spare : horizontal & Qt::AlignHCenter ? spare / 2 : 0;
  return QPointF(boxCorner.x() + inBox, boxCorner.y());
}

QPalette::ColorGroup colourGroup(const QStyleOption& option) {
  if (!(option.state & QStyle::State_Enabled)) return QPalette::Disabled;
  return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

// The fusion style's cells are the ones drawn here as it draws them; any
// other style draws its own.
ProgramStyle::ProgramStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle),
      drawsPlainCells(this->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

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

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
  if (element == CE_ItemViewItem && cell && drawPlainCell(*cell, painter, widget)) return;
  QProxyStyle::drawControl(element, option, painter, widget);
}

// The cell's text is laid out once, in the cell's font and direction; a
// text too wide for its area is left to the base style, which elides it.
bool ProgramStyle::drawPlainCell(const QStyleOptionViewItem& cell, QPainter* painter, const QWidget* widget) const {
  if (!drawsPlainCells || !plainCell(cell)) return false;
  const int margin = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textArea = cell.rect.adjusted(margin, 0, -margin, 0);
  QTextLayout text(cell.text, cell.font);
  QTextLine line;
  if (!cell.text.isEmpty()) {
    line = oneLine(text, cell.direction, textArea.width());
    if (line.naturalTextWidth() > textArea.width()) return false;
  }
  painter->save();
  painter->setClipRect(cell.rect, Qt::IntersectClip);
  proxy()->drawPrimitive(PE_PanelItemViewItem, &cell, painter, widget);
  if (line.isValid()) {
    painter->setPen(cell.palette.color(colourGroup(cell),
                                       cell.state & State_Selected ? QPalette::HighlightedText : QPalette::Text));
    line.draw(painter, textPosition(cell, line, textArea));
  }
  if (cell.state & State_HasFocus) drawCellFocus(cell, painter, widget);
  painter->restore();
  return true;
}

void ProgramStyle::drawCellFocus(const QStyleOptionViewItem& cell, QPainter* painter, const QWidget* widget) const {
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(cell);
  focus.rect = proxy()->subElementRect(SE_ItemViewItemFocusRect, &cell, widget);
  focus.state |= State_KeyboardFocusChange | State_Item;
  const QPalette::ColorGroup group = cell.state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
  focus.backgroundColor =
      cell.palette.color(group, cell.state & State_Selected ? QPalette::Highlight : QPalette::Window);
  proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
}

void useProgramStyle() {
  if (!dynamic_cast<ProgramStyle*>(QApplication::style()))
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

}  // namespace placewise
