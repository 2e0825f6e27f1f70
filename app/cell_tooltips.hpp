// Cells of a table too narrow for their text show it cut with an ellipsis;
// the tooltip then holds it whole.
#pragma once

#include <QStyledItemDelegate>

namespace placewise {

// Whether the style cuts the text of `cell`, drawn in `view`: it elides a
// text wider than the text area less a margin on each side.
bool cellTextIsCut(const QStyleOptionViewItem& cell, const QWidget* view);

// A delegate whose cells give their whole text as a tooltip when it is cut;
// a cell with a tooltip of its own keeps that one.
class CutTextTooltips : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace placewise
