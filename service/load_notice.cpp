#include "service/load_notice.hpp"

namespace placewise {

Text racePageName(TextView raceNo, TextView trackName) {
  if (raceNo.empty()) return u"The race form page";
  Text name = u"Race " + Text(raceNo);
  if (const TextView track = trimSpacesView(trackName); !track.empty()) name += u" at " + Text(track);
  return name;
}

Text datedMeetingsName(TextView dateText) { return u"The meetings of " + Text(dateText); }

Text meetingsPageName() { return u"The race meetings"; }

std::string failureReason(std::string_view failure) {
  const std::size_t cut = failure.rfind(": ");
  if (cut == std::string_view::npos) return std::string(failure);
  const std::string_view address = failure.substr(cut + 2);
  const bool isAddress = (address.starts_with("http://") || address.starts_with("https://")) &&
                         address.find(' ') == std::string_view::npos;
  return std::string(isAddress ? failure.substr(0, cut) : failure);
}

Text failedLoadNotice(TextView page, std::string_view reason) {
  return Text(page) + u" could not be loaded: " + fromUtf8(reason) + u".";
}

Text cancelledLoadNotice(TextView page) { return Text(page) + u" was not loaded: cancelled."; }

Text notRacePageNotice(TextView page) { return Text(page) + u" is not a race form page."; }

}  // namespace placewise
