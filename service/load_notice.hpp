// What the main window says when a page cannot be loaded: the page named as
// a punter knows it and the reason in plain words (loadFailureReason), as
// one sentence.
#pragma once

#include <string>
#include <string_view>

#include "readers/text.hpp"

namespace placewise {

// "Race 2 at ROSEHILL GARDENS" (the track's surrounding spaces dropped);
// "The race form page" when the race number is empty (no row chosen).
Text racePageName(TextView raceNo, TextView trackName);
// "The meetings of 03/10/2006"
Text datedMeetingsName(TextView dateText);
// "The race meetings"
Text meetingsPageName();

// "<page> could not be loaded: <reason>."
Text failedLoadNotice(TextView page, std::string_view reason);
// "<page> was not loaded: cancelled.", "were" for the meetings.
Text cancelledLoadNotice(TextView page);
// "<page> is not a race form page."
Text notRacePageNotice(TextView page);

}  // namespace placewise
