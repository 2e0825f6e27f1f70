// The main window's notice line: a failure said in one plain sentence where
// it can be seen. The status label lies under the runner list and is never
// visible, so the notice sits over the heading's lower strip, in the place
// of the progress bar, which covers it while it shows. Hidden while there is
// nothing to say.
#pragma once

#include <QLabel>
#include <QString>

namespace placewise {

class NoticeLine : public QLabel {
  Q_OBJECT
 public:
  // Over `window`'s design place of `bar`, stacked under it.
  NoticeLine(QWidget* window, QWidget* bar);

  // A sentence too long for the line is cut with an ellipsis; the tooltip
  // holds it whole.
  void say(const QString& sentence);
  // Hidden again, with nothing in it.
  void withdraw();
};

}  // namespace placewise
