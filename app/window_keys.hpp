// The keys the program's own windows answer besides the main window's:
// Escape closes a window, Ctrl+C copies the selected rows of a table as
// tab-separated text under its column headers, and Enter or Return opens a
// table's current row; and the name and description a screen reader says
// for a control.
#pragma once

#include <QString>
#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace placewise {

// Escape anywhere in `window` closes it (a dialog rejects itself already).
void closeOnEscape(QWidget* window);

// The rows selected in `view`, in the order shown, with the visible columns
// in the order shown: a line of headers, then a line per row, cells apart
// by tabs; a tab or line break inside a cell is written as a space. Empty
// when no row is selected.
QString selectedRowsText(const QAbstractItemView& view);

// Ctrl+C (the platform's copy key) in `view` puts selectedRowsText on the
// clipboard, in place of the one cell the view copies by itself.
void copyRowsOnCopyKey(QAbstractItemView* view);

// Enter or Return on the current row of `view` calls `open` with it, once
// for a key held down.
void openRowOnEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> open);

// The name a screen reader gives `control` and the sentence it reads after it.
void describeControl(QWidget* control, const QString& name, const QString& description);

}  // namespace placewise
