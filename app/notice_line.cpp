// The main window's notice line: a failure said in one plain sentence where
// it can be seen. The status label lies under the runner list and is never
// visible, so the notice sits over the heading's lower strip, in the place
// of the progress bar, which covers it while it shows.
#include <QLabel>
#include <QProgressBar>

#include "app/frmParser.hpp"
#include "app/layout.hpp"

namespace placewise {

void frmParser::createNoticeLine() {
  lblNotice = new QLabel(this);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  lblNotice->setAccessibleName(QStringLiteral("Notice"));
  lblNotice->setTextFormat(Qt::PlainText);
  lblNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblNotice->setStyleSheet(QStringLiteral(
      "QLabel#lblNotice { background: #FFF3C4; color: #4A3300; border: 1px solid #D6B656; padding: 0 6px; }"));
  lblNotice->setGeometry(layout::toPixels(layout::designOf("pgBar")));
  lblNotice->stackUnder(pgBar);
  lblNotice->hide();
}

// A sentence too long for the line is cut with an ellipsis; the tooltip
// holds it whole.
void frmParser::showNotice(const QString& text) {
  const int room = lblNotice->contentsRect().width() - 12;
  lblNotice->setText(lblNotice->fontMetrics().elidedText(text, Qt::ElideRight, room));
  lblNotice->setToolTip(text);
  lblNotice->show();
}

void frmParser::clearNotice() {
  lblNotice->clear();
  lblNotice->setToolTip({});
  lblNotice->hide();
}

}  // namespace placewise
