/*
 * Gives each table cell whose text the style elides a tooltip with the whole text: cellTextIsCut
 * compares the text's width with the style's text area less a focus-frame margin on each side, and
 * helpEvent shows or hides the tooltip from that test.
 */
#include "app/cell_tooltips.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace placewise {

bool cellTextIsCut(const QStyleOptionViewItem& cell, const QWidget* view) {
  if (cell.text.isEmpty()) return false;
  const QStyle* style = view->style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
  return cell.fontMetrics.horizontalAdvance(cell.text) > area.width() - 2 * margin;
}

bool CutTextTooltips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  // Other help events, and cells whose model gives a tooltip, go to the base delegate.
  if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (cellTextIsCut(cell, view)) QToolTip::showText(event->globalPos(), cell.text, view, cell.rect);
  else QToolTip::hideText();
  return true;
}

}  // namespace placewise
