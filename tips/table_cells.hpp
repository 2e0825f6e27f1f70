// Texts as cells of the tab-separated tables printed to a terminal or put
// on the clipboard.
#pragma once

#include <initializer_list>
#include <string>

#include "readers/text.hpp"

namespace placewise {

// The text in UTF-8. A tab or line break would split its row or column, so
// each is written as a space; every other control character is written as
// a visible escape (ESC as \x1B), so a page can neither break the table nor
// drive the terminal that shows it.
std::string tableCell(TextView text);

// The cells joined by tabs, ended by a line feed.
void appendTableLine(std::string& out, std::initializer_list<TextView> cells);

}  // namespace placewise
