// Texts as cells of the tab-separated tables printed to a terminal or put
// on the clipboard.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "readers/text.hpp"

namespace placewise {

// The text in UTF-8. A tab or line break would split its row or column, so
// each is written as a space; every other control character is written as
// a visible escape (ESC as \x1B), so a page can neither break the table nor
// drive the terminal that shows it.
std::string tableCell(TextView text);
// The same added to the end of `out`.
void appendTableCell(std::string& out, TextView text);

// A text cell of a CSV file, for text that comes from a page: control
// characters replaced as tableCell replaces them, and a cell that starts
// with "=", "+", "-", "@", a tab or a carriage return prefixed with a single
// quote, so that a spreadsheet opening the file takes it as text and never
// as a formula. Numbers the program writes itself do not go through here.
std::string csvTextCell(TextView text);

// The cells joined by tabs, ended by a line feed.
void appendTableLine(std::string& out, std::initializer_list<TextView> cells);

// A UTF-8 text from a page or a user as a whole RFC 4180 CSV field: the
// cell csvTextCell makes of it, quoted when it holds a comma or a quotation
// mark.
std::string guardedCsvField(std::string_view utf8);

// Tab-separated tables laid out for a person at a terminal. Each run of
// lines with the same number of cells is one table: its columns are padded
// with spaces to the widest cell, two spaces apart. A cell wider than
// `widestCell` characters is cut, its last character an ellipsis; the last
// cell of a line is never cut or padded, so an address there stays whole.
// A table wider than `lineWidth` characters (0: no limit) has its widest
// text column narrowed, a character at a time, until it fits or every text
// column is down to a few characters; then headers wider than the cells
// below them are cut. A figure is never cut.
// Empty lines stay as they are.
std::string alignedTables(std::string_view tsv, std::size_t widestCell, std::size_t lineWidth = 0);

}  // namespace placewise
