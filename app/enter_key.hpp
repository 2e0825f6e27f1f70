// Enter or Return on a focused push button clicks it, as Space does, the
// way buttons answer the keyboard on the desktop the program comes from.
#pragma once

class QWidget;

namespace placewise {

// Applies to every push button `window` holds when called.
void clickButtonsOnEnter(QWidget* window);

}  // namespace placewise
