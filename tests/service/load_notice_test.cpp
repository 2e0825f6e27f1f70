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

}  // namespace
}  // namespace placewise
