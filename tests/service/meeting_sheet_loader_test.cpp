// The meeting sheet loader against the stand-in service: several pages at
// once, each race with its own runners or its own reason, progress in
// order, and a cancel that stops every transfer and leaves nothing running.
#include "service/meeting_sheet_loader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/load_threads.hpp"

namespace placewise {
namespace {

using namespace std::chrono_literals;

RaceListing listing(const demo::Meeting& meeting, const std::string& raceNo) {
  return {ascii("m" + meeting.code), ascii(raceNo), u"12:00", meeting.trackName + u" ", u"1200m"};
}

std::string racePath(const demo::Meeting& meeting, const std::string& raceNo) {
  return "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + raceNo + ".htm?qmr3";
}

std::vector<RunnerRow> expectedRunners(const demo::Race& race) {
  std::vector<RunnerRow> rows;
  for (const demo::Runner& runner : race.runners) {
    const std::array<Text, 9> f = demo::scannedRunnerFields(runner);
    rows.push_back(runnerRow({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]}));
  }
  return rows;
}

// The number of threads of this process.
int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  return -1;
}

// What the callbacks saw, in the order they saw it.
struct Seen {
  std::mutex mutex;
  std::vector<std::size_t> doneCounts;
  std::size_t total = 0;
  int finishedCalls = 0;
  bool cancelled = false;

  SheetLoadCallbacks callbacks() {
    return {[this](std::size_t, const SheetRace& race, std::size_t done, std::size_t all) {
              std::lock_guard lock(mutex);
              if (race.state == SheetRaceState::Done) doneCounts.push_back(done);
              total = all;
            },
            [this](bool wasCancelled) {
              std::lock_guard lock(mutex);
              ++finishedCalls;
              cancelled = wasCancelled;
            }};
  }
};

class SheetLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.start();
    day_ = demo::generateDay(server_.today());
    meeting_ = &day_.meetings.front();
  }

  SheetLoadOptions options() const { return {server_.baseUrl(), {}, 4}; }

  demo::DemoServer server_;
  demo::RaceDay day_;
  const demo::Meeting* meeting_ = nullptr;
};

TEST_F(SheetLoader, EveryRaceGetsItsOwnRunnersOrItsOwnReason) {
  demo::Race twoRunners = meeting_->races.front();
  twoRunners.runners.resize(2);
  server_.setPage(racePath(*meeting_, "97"), demo::renderRacePage(day_, *meeting_, twoRunners));
  server_.setPage(racePath(*meeting_, "98"), demo::renderSelectionPage(day_, server_.today()));
  struct Case {
    const char* what;
    demo::Fault fault;
    std::chrono::milliseconds delay;
    TransferLimits limits;
    const char* failingRace;
    const char* reason;
  } cases[] = {
      {"server error", demo::Fault::ServerError, 0ms, {}, "2", "service answered 500"},
      {"slow answer", demo::Fault::Delay, 2000ms, {10'000, 300}, "3", "no answer within 300 ms"},
      {"oversized answer", demo::Fault::Oversized, 0ms, {}, "4", "page larger than 16 MiB"},
      {"redirect to a file", demo::Fault::RedirectFile, 0ms, {}, "1",
       "refused: the service redirected to an address that is not http or https"},
  };
  for (const Case& c : cases) {
    demo::FaultSettings fault;
    fault.fault = c.fault;
    fault.delay = c.delay;
    fault.oversizedBytes = 20u * 1024u * 1024u;
    const std::string path = racePath(*meeting_, c.failingRace);
    fault.pathContains = path.substr(0, path.find('?'));
    server_.setFault(fault);
    std::vector<RaceListing> races;
    for (const demo::Race& race : meeting_->races) races.push_back(listing(*meeting_, std::to_string(race.number)));
    for (const char* extra : {"97", "98", "99"}) races.push_back(listing(*meeting_, extra));
    Seen seen;
    MeetingSheetLoader loader({server_.baseUrl(), c.limits, 4});
    loader.start(races, seen.callbacks());
    loader.wait();
    const std::vector<SheetRace> sheet = loader.races();
    ASSERT_EQ(sheet.size(), races.size()) << c.what;
    for (std::size_t i = 0; i < meeting_->races.size(); ++i) {
      const demo::Race& race = meeting_->races[i];
      const bool failing = std::to_string(race.number) == c.failingRace;
      EXPECT_EQ(sheet[i].state, SheetRaceState::Done) << c.what << " race " << race.number;
      EXPECT_EQ(sheet[i].error, failing ? c.reason : "") << c.what << " race " << race.number;
      EXPECT_EQ(sheet[i].report.runners, failing ? std::vector<RunnerRow>{} : expectedRunners(race))
          << c.what << " race " << race.number;
      EXPECT_EQ(sheet[i].report.tips.size(), failing ? 0u : 3u) << c.what << " race " << race.number;
    }
    const std::size_t extras = meeting_->races.size();
    EXPECT_EQ(sheet[extras].error, "fewer than three runners") << c.what;
    EXPECT_EQ(sheet[extras].report.runners, expectedRunners(twoRunners)) << c.what;
    EXPECT_EQ(sheet[extras + 1].error, "not a race form page") << c.what;
    EXPECT_EQ(sheet[extras + 2].error, "service answered 404") << c.what;
    std::vector<std::size_t> oneByOne(races.size());
    for (std::size_t k = 0; k < oneByOne.size(); ++k) oneByOne[k] = k + 1;
    EXPECT_EQ(seen.doneCounts, oneByOne) << c.what;
    EXPECT_EQ(seen.total, races.size()) << c.what;
    EXPECT_EQ(seen.finishedCalls, 1) << c.what;
    EXPECT_FALSE(seen.cancelled) << c.what;
  }
}

TEST_F(SheetLoader, CancelStopsTheTransfersAndLeavesNothingRunning) {
  demo::FaultSettings hold;
  hold.fault = demo::Fault::HoldOpen;
  hold.holdOpen = 20s;
  std::vector<RaceListing> races;
  for (int r = 1; r <= 8; ++r) races.push_back(listing(*meeting_, std::to_string(r)));
  // The service's threads all exist once it has answered a request.
  InternetTransfer().fetchBytes(server_.baseUrl() + racePath(*meeting_, "1"));
  server_.clearRequestLog();
  const int threadsBefore = threadCount();
  server_.setFault(hold);
  Seen seen;
  MeetingSheetLoader loader(options());
  loader.start(races, seen.callbacks());
  for (auto until = std::chrono::steady_clock::now() + 10s;
       server_.requestCount() < 4 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server_.requestCount(), 4u);
  const auto cancelledAt = std::chrono::steady_clock::now();
  loader.cancel();
  loader.wait();
  EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 3s);
  for (const SheetRace& race : loader.races()) {
    EXPECT_EQ(race.state, SheetRaceState::Cancelled) << toUtf8(race.listing.raceNo);
    EXPECT_EQ(race.error, "cancelled");
  }
  EXPECT_EQ(seen.finishedCalls, 1);
  EXPECT_TRUE(seen.cancelled);
  EXPECT_TRUE(seen.doneCounts.empty());
  // The documents' loads end with their transfers; their threads, and the
  // loader's workers', are kept waiting for later loads.
  for (auto until = std::chrono::steady_clock::now() + 3s;
       LoadThreads::shared().unfinished() > 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(LoadThreads::shared().unfinished(), 0u);
  EXPECT_LE(threadCount(), threadsBefore + 2 * static_cast<int>(options().jobs));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server_.requestCount(), 4u);
}

// Workers that end while later ones are still being started: a loader
// cancelled before it starts has each worker end at once. Every loader
// still says it has finished, once.
TEST(SheetLoaderWorkers, FinishedComesOnceHoweverSoonWorkersEnd) {
  std::vector<RaceListing> races(kMaxSheetJobs, {u"m1", u"1", u"12:00", u"Track", u"1200m"});
  for (int round = 0; round < 50; ++round) {
    Seen seen;
    MeetingSheetLoader loader({"http://127.0.0.1:9", {}, kMaxSheetJobs});
    loader.cancel();
    loader.start(races, seen.callbacks());
    loader.wait();
    ASSERT_EQ(seen.finishedCalls, 1) << "round " << round;
    EXPECT_TRUE(seen.cancelled);
  }
}

}  // namespace
}  // namespace placewise
