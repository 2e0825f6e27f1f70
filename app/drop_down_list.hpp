// A combo box shown as a drop-down list whose selection notification runs
// synchronously both for the user's choice and for an index set in code,
// and never for clearing or filling the box.
//
// The list it drops down may end with one command entry (such as "Earlier
// dates..."): it is there only while the list is open, so the box's entries,
// count and selection are the filled ones alone, and choosing it keeps the
// selection and reports commandChosen instead of selectionMade.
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

  // The text of the command entry at the end of the dropped-down list;
  // an empty text offers none.
  void setCommandEntry(const QString& text);

  void showPopup() override;
  void hidePopup() override;

 signals:
  // The user chose an entry (even the current one), or setListIndex ran.
  void selectionMade();
  // The user chose the command entry.
  void commandChosen();

 private:
  void entryActivated(int index);
  void removeCommandRows();

  QString commandText;
  // Where the separator and the command entry lie while the list is open.
  int commandRowsAt = -1;
  int selectedBeforePopup = -1;
};

}  // namespace placewise
