// DropDownList: one notification for a choice, none for filling the box.
#include "app/drop_down_list.hpp"

#include <QFont>
#include <QSignalBlocker>
#include <stdexcept>

namespace placewise {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int index) { entryActivated(index); });
}

void DropDownList::setListIndex(int index) {
  if (index < 0 || index >= count()) throw std::out_of_range("no such entry in the list");
  {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
  }
  emit selectionMade();
}

void DropDownList::addEntry(const QString& text) {
  removeCommandRows();
  const QSignalBlocker quiet(this);
  const int selected = currentIndex();
  addItem(text);
  setCurrentIndex(selected);  // filling the box chooses nothing
}

void DropDownList::clearEntries() {
  removeCommandRows();
  const QSignalBlocker quiet(this);
  clear();
}

void DropDownList::setCommandEntry(const QString& text) { commandText = text; }

// The command entry joins the list for as long as it is open: a separator,
// then the entry in italics, so it reads as an action and not as a value.
void DropDownList::showPopup() {
  removeCommandRows();
  if (!commandText.isEmpty()) {
    const QSignalBlocker quiet(this);
    selectedBeforePopup = currentIndex();
    commandRowsAt = count();
    insertSeparator(commandRowsAt);
    addItem(commandText);
    QFont italic = font();
    italic.setItalic(true);
    setItemData(commandRowsAt + 1, italic, Qt::FontRole);
    setCurrentIndex(selectedBeforePopup);
  }
  QComboBox::showPopup();
}

// The list closes before the choice is reported, so the command rows go
// after that report, once control is back in the event loop.
void DropDownList::hidePopup() {
  QComboBox::hidePopup();
  if (commandRowsAt >= 0) QMetaObject::invokeMethod(this, [this] { removeCommandRows(); }, Qt::QueuedConnection);
}

void DropDownList::entryActivated(int index) {
  if (commandRowsAt < 0 || index < commandRowsAt) {
    removeCommandRows();
    emit selectionMade();
    return;
  }
  {
    const QSignalBlocker quiet(this);
    setCurrentIndex(selectedBeforePopup);
  }
  removeCommandRows();
  emit commandChosen();
}

void DropDownList::removeCommandRows() {
  if (commandRowsAt < 0) return;
  const QSignalBlocker quiet(this);
  const int selected = currentIndex();
  while (count() > commandRowsAt) removeItem(count() - 1);
  commandRowsAt = -1;
  setCurrentIndex(selected < count() ? selected : selectedBeforePopup);
}

}  // namespace placewise
