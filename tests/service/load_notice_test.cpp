// How the notice names a page, and the words of a failure's kind.
#include "service/load_notice.hpp"

#include <gtest/gtest.h>

#include "service/load_failure.hpp"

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

// The words of the kinds that carry a limit or a status, which the faults
// of the stand-in service do not all reach; a kind without words of its
// own gives its detail. The command line keeps the status form.
TEST(LoadNotice, FailureWordsFromTheKind) {
  const struct {
    LoadFailure failure;
    const char* reason;
    const char* message;
  } cases[] = {
      {{FailureKind::ConnectTimedOut, 10'000, 0, "timed out"}, "no connection within 10 s",
       "no connection within 10 s: http://x/"},
      {{FailureKind::TimedOut, 1'500, 0, "timed out"}, "no answer within 1500 ms", "no answer within 1500 ms: http://x/"},
      {{FailureKind::TooLarge, 16u << 20, 0, ""}, "page larger than 16 MiB", "page larger than 16 MiB: http://x/"},
      {{FailureKind::TooLarge, 1000, 0, ""}, "page larger than 1000 bytes", "page larger than 1000 bytes: http://x/"},
      {{FailureKind::ServiceStatus, 0, 404, "HTTP status 404"}, "service answered 404", "HTTP status 404: http://x/"},
      {{FailureKind::WorkerLost, 0, 0, "the page reader did not start"}, "the page reader did not start",
       "the page reader did not start: http://x/"},
      {{FailureKind::Other, 0, 0, "SSL connect error"}, "SSL connect error", "SSL connect error: http://x/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loadFailureReason(c.failure), c.reason);
    EXPECT_EQ(loadFailureMessage(c.failure, "http://x/"), c.message);
    EXPECT_EQ(loadFailureMessage(c.failure, ""), c.failure.kind == FailureKind::ServiceStatus ? "HTTP status 404" : c.reason);
  }
}

}  // namespace
}  // namespace placewise
