#include "app/enter_key.hpp"

#include <QKeyEvent>
#include <QPushButton>

namespace placewise {

namespace {

// The button clicks on the key's press, once: a held key does not repeat
// the action. A disabled button takes no keys, so it never gets here.
class EnterClicksButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (auto* button = qobject_cast<QPushButton*>(watched); button && !key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void clickButtonsOnEnter(QWidget* window) {
  auto* filter = new EnterClicksButton(window);
  for (QPushButton* button : window->findChildren<QPushButton*>()) button->installEventFilter(filter);
}

}  // namespace placewise
