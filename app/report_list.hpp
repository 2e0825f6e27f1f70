// A list view in report view: rows under column headers, one row selected
// at a time. A left double-click anywhere in its rows area, on a row or on
// the empty part below the rows, is reported once the list has updated its
// selection; Enter or Return on the current row is reported as well.
//
// What a cell shows is its stored text with each non-breaking-space mark
// "\~" of the page readers shown as a space; the stored texts stay as they
// are, since the tip engine reads them. A cell too narrow for what it shows
// gives the whole of it as a tooltip.
#pragma once

#include <QTreeWidget>

namespace placewise {

class ReportList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ReportList(QWidget* parent = nullptr);

 signals:
  // A left double-click in the rows area. A click on the empty part has
  // already cleared the selection, as a press there does.
  void doubleClickedAnywhere();
  // Enter or Return while the list has a current row.
  void rowEntered();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void replaceHeader();
};

}  // namespace placewise
