// The document object against the stand-in service: every race page it
// generates, loaded and serialised, scans to exactly its runners; failed
// loads of every kind end "complete" and failed, with what went wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "readers/race_page_scanner.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"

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
// the code page.
std::unique_ptr<RaceRecordStore> scanSaved(const HtmlDocument& document) {
  auto store = std::make_unique<RaceRecordStore>();
  Text page = fromAnsi(toAnsi(document.outerHTML() + u"\r\n"));
  scanRacePage(page, *store);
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
        ASSERT_FALSE(document->failed()) << document->failure();
        EXPECT_EQ(document->readyState(), u"complete");
        expectRunners(*scanSaved(*document), race);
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
  const auto before = steady_clock::now();
  document.reset();
  EXPECT_LT(steady_clock::now() - before, 500ms);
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
    const char* says;
  } cases[] = {
      {demo::Fault::ServerError, "HTTP status 500"},
      {demo::Fault::Delay, "timed out"},
      {demo::Fault::HoldOpen, "timed out"},
      {demo::Fault::CutBody, ""},
      {demo::Fault::Oversized, "size limit"},
      {demo::Fault::RedirectFile, ""},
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
    EXPECT_NE(document->failure().find(c.says), std::string::npos) << document->failure();
    EXPECT_THROW(document->title(), DocumentError);
  }
  server.stop();
  auto down = load(url, limits);
  EXPECT_TRUE(down->failed());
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
