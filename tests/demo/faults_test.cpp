// The fault switches: each makes the service misbehave as it says, within
// its bounds, set from code or through the loopback control address.
#include <gtest/gtest.h>

#include <thread>

#include "demo/server.hpp"
#include "demo_test_support.hpp"

namespace placewise::demo {
namespace {

using namespace std::chrono;
using Kind = FailureKind;

// Each test gets its own server, started with a fixed day so the generated races are the same
// every run; `selection` is the selection page that most fault cases fetch.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions options;
    options.today = Date{2026y / 12 / 12};
    server.start(options);
    selection = server.baseUrl() + "/cgi-bin/qmr/access.pl";
  }

  std::string post(const std::string& form) {
    return testing::rawExchange(server.port(), "POST /control/fault HTTP/1.1\r\nHost: 127.0.0.1:" +
                                                   std::to_string(server.port()) + "\r\nConnection: close\r\n"
                                               "Content-Type: application/x-www-form-urlencoded\r\n"
                                               "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
  }
  // Connection: close ends the exchange early for the same reason; Host: x is enough away from the
  // control address.
  std::string rawGet(const std::string& target) {
    return testing::rawExchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }

  DemoServer server;
  std::string selection;
};

// Only the total transfer time is set; the other limits keep their defaults.
TransferLimits timeLimit(milliseconds total) {
  TransferLimits limits;
  limits.totalTimeoutMs = static_cast<long>(total.count());
  return limits;
}

FaultSettings faultOf(Fault fault) {
  FaultSettings settings;
  settings.fault = fault;
  return settings;
}

// Each case sets one fault, fetches the selection page, and checks the kind of TransferError
// thrown (or none) and that the time taken falls in [atLeast, below).
TEST_F(Faults, EachFaultFailsTheFetchAsItSays) {
  struct Case {
    const char* name;
    FaultSettings fault;
    TransferLimits limits;
    std::optional<Kind> error;  // nothing: the fetch succeeds
    milliseconds atLeast, below;
  };
  // `slow` keeps the fault's default delay, which the 300 ms limit case expects to be longer than
  // 300 ms. `held` is given 60 s, so only the transfer's time limit can end it.
  FaultSettings slow = faultOf(Fault::Delay), shortDelay = slow, held = faultOf(Fault::HoldOpen), shortHold = held;
  shortDelay.delay = 300ms;
  shortHold.holdOpen = 300ms;
  held.holdOpen = 60s;
  const Case cases[] = {
      {"delay within the time limit", shortDelay, {}, std::nullopt, 300ms, 5s},
      {"delay beyond the time limit", slow, timeLimit(300ms), Kind::TimedOut, 0ms, 2s},
      {"server error", faultOf(Fault::ServerError), {}, Kind::ServiceStatus, 0ms, 5s},
      {"cut mid-body", faultOf(Fault::CutBody), {}, Kind::CutShort, 0ms, 5s},
      {"oversized", faultOf(Fault::Oversized), {}, Kind::TooLarge, 0ms, 10s},
      {"redirect to a file", faultOf(Fault::RedirectFile), {}, Kind::Refused, 0ms, 5s},
      {"held open beyond the time limit", held, timeLimit(300ms), Kind::TimedOut, 0ms, 2s},
      {"held open, then closed", shortHold, {}, Kind::CutShort, 300ms, 5s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each setFault replaces the previous case's fault before its fetch.
    server.setFault(c.fault);
    auto start = steady_clock::now();
    std::optional<Kind> error;
    try {
      // A fetch that succeeds must still hold the selection page's text, so a page cut or replaced
      // without an error fails here.
      EXPECT_NE(testing::fetch(selection, c.limits).find("3. Click GO"), std::string::npos);
    } catch (const TransferError& e) {
      error = e.kind();
    }
    auto elapsed = steady_clock::now() - start;
    EXPECT_EQ(error, c.error);
    EXPECT_GE(elapsed, c.atLeast);
    EXPECT_LT(elapsed, c.below);
  }
}

TEST_F(Faults, CutAnnouncesTheWholeBodyAndSendsHalf) {
  server.setFault(faultOf(Fault::CutBody));
  std::string reply = rawGet("/cgi-bin/qmr/access.pl");
  auto lengthAt = reply.find("Content-Length: ");
  auto bodyAt = reply.find("\r\n\r\n");
  ASSERT_NE(lengthAt, std::string::npos);
  ASSERT_NE(bodyAt, std::string::npos);
  // 16 is the length of "Content-Length: ", so stoul starts at the number and stops at the CR.
  std::size_t announced = std::stoul(reply.substr(lengthAt + 16));
  EXPECT_EQ(announced, renderSelectionPage(generateDay(server.today()), server.today()).size());
  // Only half the announced body arrives, rounded down: a page of 10,001 bytes would send 5,000.
  EXPECT_EQ(reply.size() - bodyAt - 4, announced / 2);
}

TEST_F(Faults, OversizedStreamsExactlyItsSize) {
  FaultSettings big = faultOf(Fault::Oversized);
  // An odd count just over three million checks that the stream stops at exactly that byte, not at
  // a whole block.
  big.oversizedBytes = 3'000'001;
  server.setFault(big);
  TransferLimits roomy;
  // 8 << 20 is 8,388,608 bytes, enough that the transfer's size limit does not cut the stream
  // first.
  roomy.maxBodyBytes = 8u << 20;
  EXPECT_EQ(testing::fetch(selection, roomy).size(), big.oversizedBytes);
}

TEST_F(Faults, RedirectsPointAtAFileOrAnotherHost) {
  server.setFault(faultOf(Fault::RedirectFile));
  EXPECT_NE(rawGet("/site/blank.html").find("Location: file:///etc/hostname\r\n"), std::string::npos);

  FaultSettings once = faultOf(Fault::RedirectHost);
  // With remaining set to 1, the fault fires once and then clears itself, as the final check
  // shows.
  once.remaining = 1;
  server.setFault(once);
  // The log is cleared so that it then holds only this fetch's two requests: the 302, and the 200
  // it was sent on to.
  server.clearRequestLog();
  EXPECT_NE(testing::fetch(selection).find("3. Click GO"), std::string::npos);
  std::vector<RequestRecord> log = server.requestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].status, 302);
  EXPECT_EQ(log[1].status, 200);
  EXPECT_EQ(server.fault().fault, Fault::None);
}

TEST_F(Faults, PathAndCountLimitWhatTheFaultTouches) {
  FaultSettings racesOnce = faultOf(Fault::ServerError);
  // pathContains restricts the fault to targets containing that text, so the selection page
  // answers 200 without using up the single count.
  racesOnce.pathContains = "memdeliver";
  racesOnce.remaining = 1;
  server.setFault(racesOnce);
  RaceDay day = generateDay(server.today());
  const Meeting& meeting = day.meetings.front();
  std::string race = "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + "1.htm?qmr3";
  EXPECT_EQ(rawGet("/cgi-bin/qmr/access.pl").substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(rawGet(race).substr(0, 12), "HTTP/1.1 500");
  EXPECT_EQ(rawGet(race).substr(0, 12), "HTTP/1.1 200");
}

TEST_F(Faults, ControlAddressSwitchesFaultsAndIsNotLogged) {
  struct Case {
    std::string form;
    const char* reply;
  };
  // The first form sets a server error for one request on paths containing "access". The next two
  // (an unknown fault, a delay that is not a number) are refused and leave it in place, as the
  // check after the loop shows.
  const Case cases[] = {
      {"fault=500&count=1&path=access", "HTTP/1.1 200"},
      {"fault=sometimes", "HTTP/1.1 400"},
      {"fault=delay&delay_ms=soon", "HTTP/1.1 400"},
  };
  for (const Case& c : cases) EXPECT_EQ(post(c.form).substr(0, 12), c.reply) << c.form;
  EXPECT_EQ(server.fault().fault, Fault::ServerError);
  EXPECT_EQ(rawGet("/cgi-bin/qmr/access.pl").substr(0, 12), "HTTP/1.1 500");
  EXPECT_EQ(rawGet("/cgi-bin/qmr/access.pl").substr(0, 12), "HTTP/1.1 200");
  // Control posts are neither counted nor logged: only the two GETs appear.
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(server.requestLog().size(), 2u);

  // An oversized delay is clamped to kMaxFaultTime rather than refused.
  post("fault=delay&delay_ms=999999999");
  EXPECT_EQ(server.fault().delay, kMaxFaultTime);
}

TEST(FaultBounds, ControlAddressRefusesOtherHosts) {
  std::optional<std::string> outside = testing::nonLoopbackAddress();
  if (!outside) GTEST_SKIP() << "this machine has no non-loopback address";
  DemoServer server;
  ServerOptions options;
  options.bindAddress = "0.0.0.0";
  server.start(options);
  std::string form = "fault=500";
  // Sent to the machine's own outside address, so the peer is not loopback.
  int port = server.port();
  // The Content-Length of 9 is the length of "fault=500".
  std::string request = "POST /control/fault HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n" + form;
  std::string reply = testing::rawExchange(port, request, *outside);
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 403");
  EXPECT_EQ(server.fault().fault, Fault::None);
}

TEST(FaultBounds, StopEndsHeldAndDelayedAnswersAtOnce) {
  DemoServer server;
  ServerOptions options;
  options.fault.fault = Fault::HoldOpen;
  options.fault.holdOpen = 60s;
  server.start(options);
  std::string url = server.baseUrl() + "/site/blank.html";
  // The fetch runs on its own thread because the held answer would block it; it must end in
  // TransferError once the server stops.
  std::thread held([&] { EXPECT_THROW(testing::fetch(url), TransferError); });
  while (server.requestCount() == 0) std::this_thread::sleep_for(5ms);
  auto start = steady_clock::now();
  server.stop();
  // The 5 s bound is far below the 60 s hold, so stop must cut held answers short rather than wait
  // them out.
  EXPECT_LT(steady_clock::now() - start, 5s);
  held.join();
}

}  // namespace
}  // namespace placewise::demo
