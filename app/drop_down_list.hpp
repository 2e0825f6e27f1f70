// A combo box shown as a drop-down list whose selection notification runs
// synchronously both for the user's choice and for an index set in code,
// and never for clearing or filling the box.
#pragma once

#include <QComboBox>

namespace placewise {

class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // Sets the selected entry and raises selectionMade before returning.
  // An index outside 0..count()-1 throws std::out_of_range and raises
  // nothing, like a list that cannot take that entry.
  void setListIndex(int index);

  // Adds and clears without raising any notification.
  void addEntry(const QString& text);
  void clearEntries();

 signals:
  // The user chose an entry (even the current one), or setListIndex ran.
  void selectionMade();
};

}  // namespace placewise
