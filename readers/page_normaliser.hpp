// The normalisation every page scanner applies to the page text before its
// tag walk.
#pragma once

#include <string>

#include "readers/text.hpp"

namespace placewise {

// Replaces, in this order and case-sensitively, every "<STRONG>" by "<B>",
// "</STRONG>" by "</B>", "<EM>" by "<I>", "</EM>" by "</I>", every CR LF pair
// by nothing and every "&nbsp;" by the two characters "\~". Each replacement
// works left to right over the result of the one before, so removing a line
// break can join a new "&nbsp;" (which is then replaced) or a new "<STRONG>"
// (which is not).
void normalisePageText(Text& text);
// The same over a saved page's code-page bytes: every pattern is ASCII, so
// the bytes come out as the code page's form of the normalised text.
void normalisePageText(std::string& bytes);

}  // namespace placewise
