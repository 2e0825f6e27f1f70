// The numeric value of a text: the decimal number at its start, read the
// same way whatever the machine's regional settings.
#pragma once

#include "readers/text.hpp"

namespace placewise {

// Spaces, tabs and line feeds are ignored anywhere; then an optional sign,
// digits with at most one full stop as decimal point; reading stops at the
// first character that cannot continue the number. 0 when there is none.
// "9-2" gives 9, "54.5kg" gives 54.5, "" gives 0.
double numericValue(TextView text);

}  // namespace placewise
