// Which meeting a person names, on the command line, in a results file or
// in the record window's filter: its link ("m12", "M12"), its code ("12"),
// or its name in any letter case; spaces around any of them do not count.
#pragma once

#include <string_view>

#include "readers/text.hpp"

namespace placewise {

class MeetingQuery {
 public:
  explicit MeetingQuery(std::string_view query);  // UTF-8
  bool matches(TextView link, TextView name) const;
  bool matches(std::string_view link, std::string_view name) const;  // UTF-8

 private:
  Text wanted_;
};

}  // namespace placewise
