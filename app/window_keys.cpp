/*
 * Gives the program's windows and tables their keyboard behaviour, and gives controls their
 * screen-reader text. Escape is a window-wide shortcut tied to close. Copy and Enter go through a
 * KeyHandler filter that the view owns and that sends each key press to a lambda; when the lambda
 * returns true, the view never gets the key. Copy text is built from the selected rows, sorted by
 * row number, using the shown columns and each cell passed through tableCell.
 */
#include "app/window_keys.hpp"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

#include "tips/table_cells.hpp"

namespace placewise {
namespace {

// The value is passed through tableCell as UTF-16, and the result is read back as UTF-8.
QString cellText(const QVariant& value) {
  return QString::fromStdString(tableCell(value.toString().toStdU16String()));
}

// The columns of `view` in the order shown, hidden ones left out.
QList<int> shownColumns(const QAbstractItemView& view) {
  QList<int> columns;
  const auto* table = qobject_cast<const QTableView*>(&view);
  const QHeaderView* header = table ? table->horizontalHeader() : nullptr;
  // With a table header, visual positions map to logical columns and hidden ones are skipped. For
  // example, if column 2 is dragged first and column 1 is hidden, the result is {2, 0}. Any other
  // view gives its columns in model order.
  const int count = view.model()->columnCount(view.rootIndex());
  for (int visual = 0; visual < count; ++visual) {
    const int logical = header ? header->logicalIndex(visual) : visual;
    if (!header || !header->isSectionHidden(logical)) columns << logical;
  }
  return columns;
}

class KeyHandler : public QObject {
 public:
  KeyHandler(QObject* parent, std::function<bool(QKeyEvent*)> handle) : QObject(parent), handle_(std::move(handle)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only key presses reach handle_, and a true result consumes the key.
    return event->type() == QEvent::KeyPress && handle_(static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(QKeyEvent*)> handle_;
};

}  // namespace

void closeOnEscape(QWidget* window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

QString selectedRowsText(const QAbstractItemView& view) {
  const QAbstractItemModel* model = view.model();
  if (!model || !view.selectionModel()) return {};
  QModelIndexList rows = view.selectionModel()->selectedRows();
  if (rows.isEmpty()) return {};
  // Rows come back in the order they were selected, so they are sorted by row number before use.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  const QList<int> columns = shownColumns(view);
  QStringList lines;
  QStringList headers;
  for (int column : columns) headers << cellText(model->headerData(column, Qt::Horizontal, Qt::DisplayRole));
  lines << headers.join(QLatin1Char('\t'));
  for (const QModelIndex& row : rows) {
    QStringList cells;
    for (int column : columns) cells << cellText(model->index(row.row(), column, row.parent()).data());
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void copyRowsOnCopyKey(QAbstractItemView* view) {
  view->installEventFilter(new KeyHandler(view, [view](QKeyEvent* key) {
    if (!key->matches(QKeySequence::Copy)) return false;
    const QString text = selectedRowsText(*view);
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    // The copy key is consumed even when no row is selected, so the view's own cell copy never
    // runs.
    return true;
  }));
}

void openRowOnEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> open) {
  view->installEventFilter(new KeyHandler(view, [view, open = std::move(open)](QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad modifier is ignored so that keypad Enter counts. Any other modifier, or no
    // current index, leaves the key to the view.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !view->currentIndex().isValid())
      return false;
    // Repeats of a held key are consumed without opening again.
    if (!key->isAutoRepeat()) open(view->currentIndex());
    return true;
  }));
}

void describeControl(QWidget* control, const QString& name, const QString& description) {
  control->setAccessibleName(name);
  control->setAccessibleDescription(description);
}

}  // namespace placewise
