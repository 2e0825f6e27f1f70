#include "app/report_list.hpp"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/cell_tooltips.hpp"

namespace placewise {

namespace {

// Pixels of padding a row has above and below its text together.
constexpr int kRowPadding = 4;

class CellDelegate : public CutTextTooltips {
 public:
  using CutTextTooltips::CutTextTooltips;

  // A row is as high as a list in this font has its rows on the desktop the
  // program imitates: the text's height and a little padding, so the texts
  // of neighbouring rows stand apart and a row is a fair target for a
  // double-click.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), cell.fontMetrics.height() + kRowPadding));
    return size;
  }

  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return QStyledItemDelegate::displayText(value, locale).replace(QStringLiteral("\\~"), QStringLiteral(" "));
  }
};

// The column headers. The toolkit's header shares its list's selection and
// redraws itself whole when a row is selected, when the current cell moves
// to another column and whenever the list lays its rows out, which a list
// does after every change of its rows. A header that does not highlight
// sections draws the same after all of these, so here it redraws only when
// what it draws can change: its sections (their number, sizes, labels,
// order), its own state, or a whole column selected, which the style is
// told of.
class ListHeader : public QHeaderView {
 public:
  explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  // Laying the sections out again when their number is unchanged and none
  // is sized from the rows or the width changes nothing but the picture.
  void doItemsLayout() override {
    if (!sectionsAsLaidOut()) return QHeaderView::doItemsLayout();
    executeDelayedItemsLayout();
  }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (highlightSections()) QHeaderView::currentChanged(current, previous);
  }

  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    if (highlightSections() || holdsWholeColumn(selected) || holdsWholeColumn(deselected))
      QHeaderView::selectionChanged(selected, deselected);
  }

 private:
  bool sectionsAsLaidOut() const {
    if (!model() || count() != model()->columnCount(rootIndex()) || stretchLastSection()) return false;
    for (int i = 0; i < count(); ++i)
      if (sectionResizeMode(i) == Stretch || sectionResizeMode(i) == ResizeToContents) return false;
    return true;
  }

  bool holdsWholeColumn(const QItemSelection& selection) const {
    return std::any_of(selection.begin(), selection.end(), [this](const QItemSelectionRange& range) {
      return range.parent() == rootIndex() && range.height() >= model()->rowCount(rootIndex());
    });
  }
};

}  // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
  replaceHeader();
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  header()->setStretchLastSection(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setItemDelegate(new CellDelegate(this));
  // Drawn opaque, frame and all: a list that changes is then drawn alone,
  // without the window's frames the design hides beneath it.
  setAutoFillBackground(true);
}

// The new header takes over the settings the list gave its first one.
void ReportList::replaceHeader() {
  const QHeaderView* first = header();
  auto* columns = new ListHeader(this);
  columns->setSectionsMovable(first->sectionsMovable());
  columns->setSectionsClickable(first->sectionsClickable());
  columns->setHighlightSections(first->highlightSections());
  columns->setFirstSectionMovable(first->isFirstSectionMovable());
  setHeader(columns);
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClickedAnywhere();
}

// A held key opens the row once, not once per repeat.
void ReportList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || !currentItem()) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!event->isAutoRepeat()) emit rowEntered();
}

}  // namespace placewise
