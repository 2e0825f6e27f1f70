// The document object against the stand-in service: every race page it
// generates, loaded and serialised, scans to exactly its runners; failed
// loads of every kind end "complete" and failed, with what went wrong.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "readers/race_page_scanner.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

std::string u8(const Text& text) { return toUtf8(text); }

std::unique_ptr<HtmlDocument> load(const std::string& url, TransferLimits limits = {}) {
  auto document = HtmlDocument().createDocumentFromUrl(url, limits);
  EXPECT_TRUE(document->waitUntilComplete(20s)) << url;
  return document;
}

// What the race view reads back: the saved outer HTML plus CR LF, through
// the code page. A scan that fails keeps what it stored, as in the window.
std::unique_ptr<RaceRecordStore> scanSaved(const HtmlDocument& document) {
  auto store = std::make_unique<RaceRecordStore>();
  Text page = fromAnsi(toAnsi(document.outerHTML() + u"\r\n"));
  try {
    scanRacePage(page, *store);
  } catch (const ScanFailure&) {
  }
  return store;
}

void expectRunners(const RaceRecordStore& store, const demo::Race& race) {
  ASSERT_EQ(store.runnerIndex, static_cast<int>(race.runners.size()) + 1);
  for (std::size_t r = 0; r < race.runners.size(); ++r) {
    const RunnerRecord& got = store.runners[r + 1];
    const std::array<Text, 9> want = demo::scannedRunnerFields(race.runners[r]);
    const Text* fields[] = {&got.runnerNo, &got.form,  &got.horseNameBarrier, &got.jockey, &got.weight,
                            &got.api,      &got.win,   &got.place,            &got.stakes};
    for (int f = 0; f < 9; ++f) EXPECT_EQ(u8(*fields[f]), u8(want[f])) << "runner " << r + 1 << " field " << f + 1;
  }
  EXPECT_EQ(u8(store.raceHeader.cell1), u8(race.header[0]));
  EXPECT_EQ(store.raceHeader.cell3, race.number);
}

TEST(HtmlDocument, EveryGeneratedRacePageScansToItsRunners) {
  const demo::Date first{year{2026}, month{2}, day{25}};
  for (int offset = 0; offset < 8; ++offset) {
    const demo::Date date{sys_days{first} + days{offset * 47}};
    demo::DemoServer server;
    demo::ServerOptions options;
    options.today = date;
    server.start(options);
    const demo::RaceDay day = demo::generateDay(date);
    for (const demo::Meeting& meeting : day.meetings) {
      for (const demo::Race& race : meeting.races) {
        const std::string url = raceFormAddress(server.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(race.number)));
        SCOPED_TRACE(url);
        auto document = load(url);
        ASSERT_FALSE(document->failed()) << document->failure().detail;
        EXPECT_EQ(document->readyState(), u"complete");
        expectRunners(*scanSaved(*document), race);
      }
    }
  }
}

std::vector<TipRow> tipsOf(const RaceRecordStore& store) {
  std::vector<RunnerRow> rows;
  for (int r = 1; r < store.runnerIndex && r <= kLastRunnerSlot; ++r) rows.push_back(runnerRow(store.runners[r]));
  return computeTips(rows);
}

std::vector<TipRow> expectedTips(const demo::Race& race) {
  std::vector<RunnerRow> rows;
  for (const demo::Runner& runner : race.runners) {
    const std::array<Text, 9> f = demo::scannedRunnerFields(runner);
    rows.push_back(runnerRow(RunnerRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]}));
  }
  return computeTips(rows);
}

// However a server lays the page out (indentation, line ends, tag case,
// one tag a line, one line), the document reads the race as served.
TEST(HtmlDocument, EveryLayoutOfARacePageReadsAsServed) {
  const demo::Date days[] = {demo::Date{year{2026}, month{3}, day{14}}, demo::Date{year{2025}, month{12}, day{31}},
                             demo::Date{year{2028}, month{2}, day{29}}};
  for (demo::PageLayout layout : demo::allLayouts()) {
    for (const demo::Date& date : days) {
      demo::DemoServer server;
      demo::ServerOptions options;
      options.today = date;
      options.layout = layout;
      server.start(options);
      for (const demo::Meeting& meeting : demo::generateDay(date).meetings) {
        for (const demo::Race& race : meeting.races) {
          const std::string url = raceFormAddress(server.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(race.number)));
          SCOPED_TRACE(demo::layoutName(layout) + " " + url);
          auto document = load(url);
          ASSERT_FALSE(document->failed()) << document->failure().detail;
          const auto store = scanSaved(*document);
          expectRunners(*store, race);
          EXPECT_EQ(tipsOf(*store), expectedTips(race));
          EXPECT_EQ(u8(document->title()), u8(meeting.name + u" Race " + ascii(std::to_string(race.number)) + u" - " + race.raceName));
        }
      }
    }
  }
}

// A document loading the selection page from a service that answers only
// after `delay`.
std::unique_ptr<HtmlDocument> slowDocument(demo::DemoServer& server, std::chrono::milliseconds delay) {
  server.start();
  demo::FaultSettings slow;
  slow.fault = demo::Fault::Delay;
  slow.delay = delay;
  server.setFault(slow);
  return HtmlDocument().createDocumentFromUrl(meetingSelectionAddress(server.baseUrl()), {});
}

TEST(HtmlDocument, LoadsOnItsOwnThreadAndCanBeDroppedWhileLoading) {
  demo::DemoServer server;
  auto document = slowDocument(server, 1500ms);
  EXPECT_EQ(document->readyState(), u"loading");
  EXPECT_THROW(document->outerHTML(), DocumentError);
  std::promise<void> loadEnded;
  document->whenComplete([&loadEnded] { loadEnded.set_value(); });
  const auto before = steady_clock::now();
  document.reset();
  EXPECT_LT(steady_clock::now() - before, 500ms);
  // The loading thread goes on after the drop; the test waits for it, so the
  // process's exit clean-up never runs beside it.
  EXPECT_EQ(loadEnded.get_future().wait_for(10s), std::future_status::ready);
  std::this_thread::sleep_for(50ms);
}

// The completion callback comes once, after the document is complete (so
// the waiter it wakes finds it so), from the loading thread; one given to a
// complete document is called at once.
TEST(HtmlDocument, TellsOnceWhenComplete) {
  demo::DemoServer server;
  auto document = slowDocument(server, 300ms);
  std::atomic<int> calls{0};
  std::atomic<bool> completeWhenCalled{false};
  document->whenComplete([&] {
    completeWhenCalled = document->readyState() == u"complete";
    ++calls;
  });
  ASSERT_TRUE(document->waitUntilComplete(20s));
  const auto deadline = steady_clock::now() + 10s;
  while (calls == 0 && steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(completeWhenCalled);
  bool calledAtOnce = false;
  document->whenComplete([&] { calledAtOnce = true; });
  EXPECT_TRUE(calledAtOnce);
  EXPECT_EQ(calls, 1);
}

// A cancel that comes before the worker has begun its fetch still ends it:
// the load completes as a failure at once instead of waiting on the server.
TEST(HtmlDocument, CancelBeforeTheFetchBeginsEndsTheLoad) {
  demo::DemoServer server;
  auto document = slowDocument(server, 20s);
  document->cancel();
  ASSERT_TRUE(document->waitUntilComplete(10s));
  EXPECT_TRUE(document->failed());
}

TEST(HtmlDocument, FailedLoadsCompleteAsFailures) {
  TransferLimits limits;
  limits.connectTimeoutMs = 2000;
  limits.totalTimeoutMs = 400;
  limits.maxBodyBytes = 256 * 1024;
  const struct {
    demo::Fault fault;
    FailureKind kind;
  } cases[] = {
      {demo::Fault::ServerError, FailureKind::ServiceStatus}, {demo::Fault::Delay, FailureKind::TimedOut},
      {demo::Fault::HoldOpen, FailureKind::TimedOut},         {demo::Fault::CutBody, FailureKind::CutShort},
      {demo::Fault::Oversized, FailureKind::TooLarge},        {demo::Fault::RedirectFile, FailureKind::Refused},
  };
  demo::DemoServer server;
  server.start();
  const std::string url = meetingSelectionAddress(server.baseUrl());
  for (const auto& c : cases) {
    SCOPED_TRACE(demo::faultName(c.fault));
    demo::FaultSettings fault;
    fault.fault = c.fault;
    fault.delay = 3000ms;
    fault.holdOpen = 3000ms;
    fault.oversizedBytes = 4 * 1024 * 1024;
    server.setFault(fault);
    auto document = load(url, limits);
    EXPECT_EQ(document->readyState(), u"complete");
    EXPECT_TRUE(document->failed());
    EXPECT_EQ(document->failure().kind, c.kind) << document->failure().detail;
    EXPECT_THROW(document->title(), DocumentError);
  }
  server.stop();
  auto down = load(url, limits);
  EXPECT_EQ(down->failure().kind, FailureKind::CannotConnect);
}

// A UTF-8 page whose charset only the HTTP header names reads as UTF-8;
// what the code page cannot hold is saved as its best fit.
TEST(HtmlDocument, ReadsTheCharsetOfTheContentTypeHeader) {
  demo::DemoServer server;
  server.start();
  server.setPage("/utf8.html", "<title>\xC3\x89pinay \xE2\x80\x93 \xC5\x81\xC3\xB3" "d\xC5\xBA</title><p>\xE4\xB8\xAD",
                 "text/html; charset=UTF-8");
  auto document = load(server.baseUrl() + "/utf8.html");
  ASSERT_FALSE(document->failed()) << document->failure().detail;
  EXPECT_EQ(u8(document->title()), "\xC3\x89pinay \xE2\x80\x93 \xC5\x81\xC3\xB3" "d\xC5\xBA");
  EXPECT_EQ(toAnsi(document->outerHTML()),
            "<HTML><HEAD><TITLE>\xC9pinay \x96 L\xF3" "dz</TITLE></HEAD><BODY><P>?</P></BODY></HTML>");
}

// The saved form, folded through the code page in the worker, is what the
// program makes of the tree form when it saves and reads back the page:
// best fits, a '?' for what has none, and the line end.
TEST(HtmlDocument, TheSavedFormIsTheOuterHtmlSavedAndReadBack) {
  demo::DemoServer server;
  server.start();
  server.setPage("/utf8.html", "<title>\xC5\x81\xC3\xB3" "dz</title><p>\xE4\xB8\xAD \xE2\x80\x93 \xC4\x81",
                 "text/html; charset=UTF-8");
  auto tree = load(server.baseUrl() + "/utf8.html");
  auto saved = HtmlDocument().createDocumentFromUrl(server.baseUrl() + "/utf8.html", {}, PageForm::Saved);
  ASSERT_TRUE(saved->waitUntilComplete(20s));
  ASSERT_FALSE(saved->failed()) << saved->failure().detail;
  EXPECT_EQ(saved->savedText(), fromAnsi(toAnsi(tree->outerHTML() + u"\r\n")));
  EXPECT_EQ(toAnsi(saved->savedText()),
            "<HTML><HEAD><TITLE>L\xF3" "dz</TITLE></HEAD><BODY><P>? \x96 a</P></BODY></HTML>\r\n");
  EXPECT_EQ(saved->title(), tree->title());
  EXPECT_THROW(saved->outerHTML(), DocumentError);
  EXPECT_THROW(tree->savedText(), DocumentError);
}

TEST(HtmlDocument, SavedPageParsesAtOnce) {
  auto document = HtmlDocument::fromBytes("<title>Saved</title><table><tr><td>caf\xE9</table>");
  EXPECT_EQ(document->readyState(), u"complete");
  EXPECT_EQ(u8(document->title()), "Saved");
  EXPECT_EQ(u8(document->outerHTML()),
            "<HTML><HEAD><TITLE>Saved</TITLE></HEAD><BODY><TABLE><TBODY><TR><TD>caf\xC3\xA9</TD></TR></TBODY>"
            "</TABLE></BODY></HTML>");
}

}  // namespace
}  // namespace placewise
