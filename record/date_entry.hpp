// A period's end as typed into a box: empty for no limit, else a day as
// YYYY-MM-DD or DD/MM/YYYY. A text that is neither is said to be wrong, and
// why, so that a wrong box never passes for "no limit".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace placewise {

struct DateEntry {
  std::optional<std::string> date;  // YYYY-MM-DD; nothing for no limit or a wrong text
  // Empty when the text is right, else what is wrong with it, to follow
  // the text: "is not a date (type YYYY-MM-DD or DD/MM/YYYY)".
  std::string problem;
};

// Spaces around the text are passed over.
DateEntry readDateEntry(std::string_view typed);

}  // namespace placewise
