// Every page the service generates, fetched over HTTP at the address the
// program composes and read by the program's scanners, gives exactly the
// generated data: dates, meetings, races, race headers and runners.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "demo/server.hpp"
#include "demo_test_support.hpp"
#include "readers/race_page_scanner.hpp"
#include "readers/selection_scanner.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "tips/runner_rows.hpp"

namespace placewise::demo {
namespace {

// Text is compared as UTF-8 strings so failures print readable values.
std::string u8(const Text& text) { return toUtf8(text); }

// The fetched bytes are decoded with fromAnsi and scanned into a new MeetingSelection. withDates
// chooses scanSelectionPage; otherwise scanDatePage is used.
std::unique_ptr<MeetingSelection> scanSelection(const std::string& bytes, bool withDates) {
  auto data = std::make_unique<MeetingSelection>();
  Text page = fromAnsi(bytes);
  withDates ? scanSelectionPage(page, *data) : scanDatePage(page, *data);
  return data;
}

void expectMeetings(const MeetingSelection& data, const RaceDay& day) {
  // Meeting slots start at 1, so meetingCount is one more than the number of meetings and meeting
  // m sits in slot m+1. For example, 5 meetings give meetingCount 6 and slots 1..5.
  ASSERT_EQ(data.meetingCount - 1, static_cast<int>(day.meetings.size()));
  for (std::size_t m = 0; m < day.meetings.size(); ++m) {
    const Meeting& meeting = day.meetings[m];
    const int slot = static_cast<int>(m + 1);
    SCOPED_TRACE(meeting.code);
    // The scanned link is the meeting code with "m" in front.
    EXPECT_EQ(u8(data.meetingLinks[slot]), "m" + meeting.code);
    EXPECT_EQ(u8(data.meetingNames[slot]), u8(meeting.name));
    ASSERT_EQ(data.raceCounts[slot], static_cast<int>(meeting.races.size()));
    const MeetingRaces& races = data.meetingRaces[slot];
    for (const Race& race : meeting.races) {
      // The per-race arrays are indexed by race number, starting at 1. The scanned track name
      // keeps one trailing space.
      EXPECT_EQ(u8(races.raceNo[race.number]), std::to_string(race.number));
      EXPECT_EQ(u8(races.raceTime[race.number]), u8(race.time));
      EXPECT_EQ(u8(races.trackName[race.number]), u8(meeting.trackName) + " ");
      EXPECT_EQ(u8(races.raceLength[race.number]), u8(race.length));
    }
  }
}

// Cell 3 is scanned as an int and turned back into text. All eleven cells are then compared with
// the generated header in order.
void expectRace(const RaceRecordStore& store, const Race& race) {
  const RaceHeader& h = store.raceHeader;
  const Text cells[] = {h.cell1, h.cell2, ascii(std::to_string(h.cell3)), h.cell4, h.cell5, h.cell6,
                        h.cell7, h.cell8, h.cell9, h.cell10, h.cell11};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(u8(cells[c]), u8(race.header[c])) << "header cell " << c + 1;
  // Runner records start at slot 1, so runnerIndex is one past the last runner. Slot 0 holds the
  // column heading row, whose stakes field reads "Stakes".
  ASSERT_EQ(store.runnerIndex, static_cast<int>(race.runners.size()) + 1);
  EXPECT_EQ(u8(store.runners[0].stakes), "Stakes");
  for (std::size_t r = 0; r < race.runners.size(); ++r) {
    const Runner& runner = race.runners[r];
    const RunnerRecord& record = store.runners[r + 1];
    // scannedRunnerFields gives the nine texts the scanner should produce, in the same order as
    // the pointers below.
    std::array<Text, 9> expected = scannedRunnerFields(runner);
    const Text* actual[] = {&record.runnerNo, &record.form, &record.horseNameBarrier, &record.jockey, &record.weight,
                            &record.api, &record.win, &record.place, &record.stakes};
    for (int f = 0; f < 9; ++f) EXPECT_EQ(u8(*actual[f]), u8(expected[f])) << "runner " << r + 1 << " field " << f + 1;
    // runnerRow splits the combined name-and-barrier field, and both parts must match the
    // generated runner.
    RunnerRow row = runnerRow(record);
    EXPECT_EQ(u8(row.horseName), u8(runner.horseName));
    EXPECT_EQ(u8(row.barrier), std::to_string(runner.barrier));
  }
}

// Every test gets a fresh server whose today is the test's date parameter.
class PagesOverHttp : public ::testing::TestWithParam<Date> {
 protected:
  void SetUp() override {
    ServerOptions options;
    options.today = GetParam();
    server.start(options);
  }
  std::string get(const std::string& url) { return testing::fetch(url); }

  DemoServer server;
};

// The selected date must be the last of the eight offered, which is today, and every listed date
// must match in order.
TEST_P(PagesOverHttp, SelectionPageGivesTheWeekAndTodaysMeetings) {
  Date today = GetParam();
  auto data = scanSelection(get(meetingSelectionAddress(server.baseUrl())), true);
  std::vector<Date> offered = offeredDates(today, today);
  ASSERT_EQ(data->selectedDateIndex, static_cast<int>(offered.size()) - 1);
  for (std::size_t d = 0; d < offered.size(); ++d) EXPECT_EQ(u8(data->meetingDates[d]), dateListText(offered[d]));
  expectMeetings(*data, generateDay(today));
}

TEST_P(PagesOverHttp, DatedPagesGiveThatDatesMeetingsAndRaces) {
  Date today = GetParam();
  auto week = scanSelection(get(meetingSelectionAddress(server.baseUrl())), true);
  // Every offered date up to the selected one is fetched through its own dated address.
  for (int d = 0; d <= week->selectedDateIndex; ++d) {
    const Text& dateText = week->meetingDates[d];
    SCOPED_TRACE(u8(dateText));
    std::string bytes = get(datedSelectionAddress(server.baseUrl(), dateText));
    // The same bytes are scanned twice. Scanning with dates checks that the asked date is marked
    // selected, and scanning without dates reads the meetings.
    EXPECT_EQ(scanSelection(bytes, true)->selectedDateIndex, d) << "the asked date is the selected one";
    auto data = scanSelection(bytes, false);
    // The offered dates for today give the date the d-th list entry stands for.
    RaceDay day = generateDay(offeredDates(today, today)[d]);
    expectMeetings(*data, day);
    // The race address carries no date: the first race of each meeting must
    // still come from this date's meeting.
    for (int m = 1; m < data->meetingCount; ++m) {
      auto store = std::make_unique<RaceRecordStore>();
      Text page = fromAnsi(get(raceFormAddress(server.baseUrl(), data->meetingLinks[m], u"1")));
      scanRacePage(page, *store);
      expectRace(*store, day.meetings[m - 1].races.front());
    }
  }
}

// Every race of every meeting on today's page is fetched, at an address built from the scanned
// link and race number.
TEST_P(PagesOverHttp, EveryRacePageGivesItsHeaderAndRunners) {
  RaceDay day = generateDay(GetParam());
  auto data = scanSelection(get(meetingSelectionAddress(server.baseUrl())), true);
  for (int m = 1; m < data->meetingCount; ++m) {
    for (int r = 1; r <= data->raceCounts[m]; ++r) {
      SCOPED_TRACE(u8(data->meetingLinks[m]) + " race " + std::to_string(r));
      auto store = std::make_unique<RaceRecordStore>();
      bool endedAtRule = false;
      Text address = ascii(raceFormAddress(server.baseUrl(), data->meetingLinks[m],
                                           data->meetingRaces[m].raceNo[r]));
      Text page = fromAnsi(get(toUtf8(address)));
      // The callback sets the flag, and the test requires it for every page, so a scan that never
      // reaches the rule fails.
      scanRacePage(page, *store, [&] { endedAtRule = true; });
      EXPECT_TRUE(endedAtRule);
      expectRace(*store, day.meetings[m - 1].races[r - 1]);
    }
  }
}

// Each instance is named by its YYYYMMDD form, so a failure names its date.
INSTANTIATE_TEST_SUITE_P(ManyDates, PagesOverHttp, ::testing::ValuesIn(testing::manyDates()),
                         [](const ::testing::TestParamInfo<Date>& info) { return dateQuery(info.param); });

TEST(ServedAddresses, UnknownAddressesAnswerNotFound) {
  DemoServer server;
  ServerOptions options;
  options.today = Date{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{12}};
  server.start(options);
  RaceDay day = generateDay(*options.today);
  const Meeting& meeting = day.meetings.front();
  // A race target is this prefix, the meeting code, the race number and ".htm". The cases show it
  // is served only with the "?qmr3" query.
  const std::string race = "/cgi-bin/qmr/memdeliver.pl/" + meeting.code;
  struct Case {
    std::string target;
    int status;
  };
  const Case cases[] = {
      {"/cgi-bin/qmr/access.pl", 200},
      {"/cgi-bin/qmr/access.pl?20261212", 200},
      {"/cgi-bin/qmr/access.pl?20261301", 404},
      {"/cgi-bin/qmr/access.pl?2026-12-12", 404},
      {"/cgi-bin/qmr/access.pl?today", 404},
      {race + "1.htm?qmr3", 200},
      {race + "1.htm", 404},
      {race + "01.htm?qmr3", 404},
      {race + std::to_string(meeting.races.size() + 1) + ".htm?qmr3", 404},
      {race + "0.htm?qmr3", 404},
      {"/cgi-bin/qmr/memdeliver.pl/9999991.htm?qmr3", 404},
      {"/cgi-bin/qmr/memdeliver.pl/1.htm?qmr3", 404},
      {"/site/adsbase.html", 200},
      {"/site/horseracingtips.html", 200},
      {"/site/blank.html", 200},
      {"/site/other.html", 404},
      {"/", 404},
      {"/cgi-bin/qmr/", 404},
  };
  for (const Case& c : cases) {
    // A raw request lets the status line be read. Its first 12 characters are "HTTP/1.1 " plus the
    // three-digit code.
    std::string reply = testing::rawExchange(server.port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.target;
  }
}

}  // namespace
}  // namespace placewise::demo

namespace placewise::demo {
namespace {

// Pages built from hand-made days (no meetings, a meeting without races, a
// two-runner race) and served in place of the generated ones.
TEST(ChosenPages, HandMadeDaysScanToTheirData) {
  // A generated day is cut down by hand, leaving its first meeting with one two-runner race and a
  // copy of its last meeting with no races.
  Date today{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{12}};
  RaceDay day = generateDay(today);
  Meeting& small = day.meetings.front();
  small.races.resize(1);
  small.races[0].runners.resize(2);
  Meeting empty = day.meetings.back();
  empty.races.clear();
  day.meetings = {small, empty};
  // The day before today gets a day with no meetings at all.
  RaceDay none{Date{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{11}}, {}};

  DemoServer server;
  ServerOptions options;
  options.today = today;
  server.start(options);
  const std::string racePath = "/cgi-bin/qmr/memdeliver.pl/" + small.code + "1.htm?qmr3";
  // setPage serves the given bytes for the exact target, query included, in place of the generated
  // page.
  server.setPage("/cgi-bin/qmr/access.pl", renderSelectionPage(day, today));
  server.setPage("/cgi-bin/qmr/access.pl?20261211", renderSelectionPage(none, today));
  server.setPage(racePath, renderRacePage(day, small, small.races[0]));

  expectMeetings(*scanSelection(testing::fetch(server.baseUrl() + "/cgi-bin/qmr/access.pl"), true), day);
  // A day with no meetings scans to meetingCount 1, with no slot in use.
  EXPECT_EQ(scanSelection(testing::fetch(server.baseUrl() + "/cgi-bin/qmr/access.pl?20261211"), false)->meetingCount, 1);
  auto store = std::make_unique<RaceRecordStore>();
  Text page = fromAnsi(testing::fetch(server.baseUrl() + racePath));
  scanRacePage(page, *store);
  expectRace(*store, small.races[0]);

  // Once clearPages runs, the same race path serves the generated page again.
  server.clearPages();
  RaceDay generated = generateDay(today);
  EXPECT_EQ(testing::fetch(server.baseUrl() + racePath),
            renderRacePage(generated, generated.meetings.front(), generated.meetings.front().races[0]));
}

}  // namespace
}  // namespace placewise::demo

namespace placewise::demo {
namespace {

// Several clients at once (as the window and its banner fetch do) each get
// exactly their page, and every request is counted once.
TEST(ConcurrentClients, EachGetsItsOwnPage) {
  Date today{std::chrono::year{2027}, std::chrono::month{3}, std::chrono::day{6}};
  DemoServer server;
  ServerOptions options;
  options.today = today;
  server.start(options);
  RaceDay day = generateDay(today);
  constexpr int kClients = 4, kFetches = 20;
  std::vector<std::thread> clients;
  std::atomic<int> wrong{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int f = 0; f < kFetches; ++f) {
        // Each client starts at a different meeting, offset by its index, so the clients ask for
        // different pages at the same moments. The race is the fetch number modulo the race count.
        const Meeting& meeting = day.meetings[(c + f) % day.meetings.size()];
        const Race& race = meeting.races[f % meeting.races.size()];
        std::string url = server.baseUrl() + "/cgi-bin/qmr/memdeliver.pl/" + meeting.code +
                          std::to_string(race.number) + ".htm?qmr3";
        try {
          // A wrong body and a failed transfer both count as wrong. The counter is atomic because
          // all clients share it.
          if (testing::fetch(url) != renderRacePage(day, meeting, race)) ++wrong;
        } catch (const TransferError&) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(wrong, 0);
  // The server must count and log every fetch exactly once: 4 × 20 = 80.
  EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(kClients * kFetches));
  EXPECT_EQ(server.requestLog().size(), static_cast<std::size_t>(kClients * kFetches));
}

}  // namespace
}  // namespace placewise::demo

namespace placewise::demo {
namespace {

// The race view reads a race page through the document object: fetched,
// parsed into a browser's tree, its outer HTML saved in the code page and
// read back. Every generated race page must scan to its data that way too.
TEST(DocumentPath, EveryRacePageScansToItsDataAfterParsing) {
  // The second date is a leap day.
  for (Date today : {Date{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{12}},
                     Date{std::chrono::year{2028}, std::chrono::month{2}, std::chrono::day{29}}}) {
    DemoServer server;
    ServerOptions options;
    options.today = today;
    server.start(options);
    RaceDay day = generateDay(today);
    for (const Meeting& meeting : day.meetings) {
      for (const Race& race : meeting.races) {
        SCOPED_TRACE(meeting.code + " race " + std::to_string(race.number));
        // The page goes through the document object rather than a plain fetch. The wait allows it
        // up to 10 seconds to complete.
        std::unique_ptr<HtmlDocument> document = HtmlDocument().createDocumentFromUrl(
            raceFormAddress(server.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(race.number))), {});
        ASSERT_TRUE(document->waitUntilComplete(std::chrono::seconds(10)));
        ASSERT_FALSE(document->failed()) << document->failure().detail;
        // The parsed tree's outer HTML gets a CRLF and is round-tripped through the code page,
        // then must still scan to the same race data.
        Text saved = fromAnsi(toAnsi(document->outerHTML() + u"\r\n"));
        auto store = std::make_unique<RaceRecordStore>();
        scanRacePage(saved, *store);
        expectRace(*store, race);
      }
    }
  }
}

}  // namespace
}  // namespace placewise::demo
