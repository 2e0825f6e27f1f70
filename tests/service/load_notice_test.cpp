// How the notice names a page.
#include "service/load_notice.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

TEST(LoadNotice, PageNames) {
  EXPECT_EQ(racePageName(u"2", u"ROSEHILL GARDENS "), u"Race 2 at ROSEHILL GARDENS");
  EXPECT_EQ(racePageName(u"2", u""), u"Race 2");
  EXPECT_EQ(racePageName(u"", u""), u"The race form page");
  EXPECT_EQ(datedMeetingsName(u"03/10/2006"), u"The meetings of 03/10/2006");
}

// "The race meetings" and "The meetings of ..." are plural.
TEST(LoadNotice, CancelledAgreesWithThePage) {
  EXPECT_EQ(cancelledLoadNotice(meetingsPageName()), u"The race meetings were not loaded: cancelled.");
  EXPECT_EQ(cancelledLoadNotice(datedMeetingsName(u"03/10/2006")),
            u"The meetings of 03/10/2006 were not loaded: cancelled.");
  EXPECT_EQ(cancelledLoadNotice(racePageName(u"4", u"RANDWICK")), u"Race 4 at RANDWICK was not loaded: cancelled.");
  EXPECT_EQ(cancelledLoadNotice(racePageName(u"", u"")), u"The race form page was not loaded: cancelled.");
}

}  // namespace
}  // namespace placewise
