// The normalisation every page scanner applies to the page text before its
// tag walk.
#pragma once

#include "readers/text.hpp"

namespace placewise {

// Replaces, in this order and case-sensitively, every "<STRONG>" by "<B>",
// "</STRONG>" by "</B>", "<EM>" by "<I>", "</EM>" by "</I>", every CR LF pair
// by nothing and every "&nbsp;" by the two characters "\~". Each replacement
// works left to right over the result of the one before, so removing a line
// break can join a new "&nbsp;" (which is then replaced) or a new "<STRONG>"
// (which is not).
void normalisePageText(Text& text);

}  // namespace placewise
