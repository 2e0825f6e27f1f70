// Text as the program holds it in memory (UTF-16, one unit per character for
// everything the program reads), and its conversions to and from the files'
// single-byte code page (Windows-1252) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace placewise {

using Text = std::u16string;
using TextView = std::u16string_view;

// Every byte becomes one character. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the
// same value, so a file reads and writes back unchanged.
Text fromAnsi(std::string_view bytes);
// The same into `out`, whose storage is kept for reuse.
void fromAnsi(std::string_view bytes, Text& out);
// The character one code-page byte stands for.
char16_t charFromAnsi(char byte);

// The code page's own byte for `c`; false for a character it does not hold.
bool codePageByte(char16_t c, unsigned char& out);

// Characters outside Windows-1252 are written as the code page's best fit
// (the same letter without its accent, the plain form of a full-width or
// other-width sign), else as '?'. Best fit never gives < > & " or '.
std::string toAnsi(TextView text);

Text fromUtf8(std::string_view utf8);
std::string toUtf8(TextView text);
// The same added to the end of `out`.
void appendUtf8(std::string& out, TextView text);

// ASCII shorthand for literals in code and tests.
Text ascii(std::string_view s);

// Simple one-to-one case mappings: the length never changes.
char16_t upperChar(char16_t c);
char16_t lowerChar(char16_t c);
Text upperCase(TextView text);
Text lowerCase(TextView text);

// Removes spaces (U+0020 only, not other white space) at both ends; the
// view form copies nothing.
TextView trimSpacesView(TextView text);
inline Text trimSpaces(TextView text) { return Text(trimSpacesView(text)); }

// Splits at every carriage return and every line feed, drops empty lines and
// ends every kept line with CR LF: how the working files copy a fetched page.
Text joinNonEmptyLines(TextView body);

}  // namespace placewise
