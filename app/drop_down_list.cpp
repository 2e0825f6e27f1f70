// DropDownList: one notification for a choice, none for filling the box.
#include "app/drop_down_list.hpp"

#include <QSignalBlocker>
#include <stdexcept>

namespace placewise {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int) { emit selectionMade(); });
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
  const QSignalBlocker quiet(this);
  const int selected = currentIndex();
  addItem(text);
  setCurrentIndex(selected);  // filling the box chooses nothing
}

void DropDownList::clearEntries() {
  const QSignalBlocker quiet(this);
  clear();
}

}  // namespace placewise
