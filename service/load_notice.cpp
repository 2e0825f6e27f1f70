/*
 * Builds the main window's load notices as single sentences: a page name from the name makers here
 * is joined to a fixed ending, or to a reason given as UTF-8 and converted.
 */
#include "service/load_notice.hpp"

namespace placewise {

Text racePageName(TextView raceNo, TextView trackName) {
  // An empty race number means no row is chosen, so the track name is ignored.
  if (raceNo.empty()) return u"The race form page";
  Text name = u"Race " + Text(raceNo);
  if (const TextView track = trimSpacesView(trackName); !track.empty()) name += u" at " + Text(track);
  return name;
}

Text datedMeetingsName(TextView dateText) { return u"The meetings of " + Text(dateText); }

Text meetingsPageName() { return u"The race meetings"; }

Text failedLoadNotice(TextView page, std::string_view reason) {
  return Text(page) + u" could not be loaded: " + fromUtf8(reason) + u".";
}

// The meetings names above are plural; every other page name is singular.
Text cancelledLoadNotice(TextView page) {
  const bool plural = page.starts_with(u"The meetings of ") || page == meetingsPageName();
  return Text(page) + (plural ? u" were" : u" was") + u" not loaded: cancelled.";
}

Text notRacePageNotice(TextView page) { return Text(page) + u" is not a race form page."; }

}  // namespace placewise
