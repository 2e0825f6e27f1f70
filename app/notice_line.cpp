// The notice line's look, and its two steps: say a sentence, or withdraw it.
#include "app/notice_line.hpp"

#include "app/layout.hpp"

namespace placewise {

// The label takes the pixel form of the design rectangle named "pgBar" and is stacked under `bar`,
// so the bar hides it whenever both show; it starts hidden.
NoticeLine::NoticeLine(QWidget* window, QWidget* bar) : QLabel(window) {
  setObjectName(QStringLiteral("lblNotice"));
  setAccessibleName(QStringLiteral("Notice"));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setStyleSheet(QStringLiteral(
      "QLabel#lblNotice { background: #FFF3C4; color: #4A3300; border: 1px solid #D6B656; padding: 0 6px; }"));
  setGeometry(layout::toPixels(layout::designOf("pgBar")));
  stackUnder(bar);
  hide();
}

void NoticeLine::say(const QString& sentence) {
  // Text gets 12 pixels less than the contents width before the ellipsis; a 300-pixel contents
  // area leaves 288.
  const int room = contentsRect().width() - 12;
  setText(fontMetrics().elidedText(sentence, Qt::ElideRight, room));
  setToolTip(sentence);
  show();
}

void NoticeLine::withdraw() {
  clear();
  setToolTip({});
  hide();
}

}  // namespace placewise
