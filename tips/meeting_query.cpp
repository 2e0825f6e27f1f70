// A meeting named by link, code or name.
#include "tips/meeting_query.hpp"

namespace placewise {

MeetingQuery::MeetingQuery(std::string_view query) : wanted_(lowerCase(trimSpacesView(fromUtf8(query)))) {}

bool MeetingQuery::matches(TextView link, TextView name) const {
  // An empty query matches nothing, not even a meeting whose link or name is blank.
  if (wanted_.empty()) return false;
  const Text l = lowerCase(trimSpacesView(link));
  // A bare code such as "12" matches the link "m12" once the "m" is put in front.
  return wanted_ == l || u"m" + wanted_ == l || wanted_ == lowerCase(trimSpacesView(name));
}

bool MeetingQuery::matches(std::string_view link, std::string_view name) const {
  return matches(fromUtf8(link), fromUtf8(name));
}

}  // namespace placewise
