// The notice's wording: the page as a punter knows it and the failure's
// reason without the address.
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

TEST(LoadNotice, ReasonDropsTheAddressOnly) {
  const struct {
    const char* failure;
    const char* reason;
  } cases[] = {
      {"timed out: no whole answer within 30 s: http://127.0.0.1:8642/cgi-bin/qmr/access.pl?20261212",
       "timed out: no whole answer within 30 s"},
      {"refused: only http and https addresses are fetched, redirects included: https://h/p",
       "refused: only http and https addresses are fetched, redirects included"},
      {"the working file test.html could not be written", "the working file test.html could not be written"},
      {"page nested too deeply: 100000 levels", "page nested too deeply: 100000 levels"},
      {"cancelled", "cancelled"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureReason(c.failure), c.reason) << c.failure;
}

}  // namespace
}  // namespace placewise
