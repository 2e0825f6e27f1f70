// placewise-cli results fetch against the stand-in service: races recorded
// with race --record get the results their pages give, a race of today has
// no page yet, a second fetch finds nothing left to fetch, and a service
// without results pages is said plainly.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "demo/results.hpp"
#include "service/addresses.hpp"
#include "tests/service/cli_service_test.hpp"

namespace placewise {
namespace {

using namespace std::chrono;

class CliResultsFetch : public testing::CliServiceTest {
 protected:
  CliResultsFetch() : CliServiceTest("placewise_cli_results_fetch") {}

  std::vector<std::string> environment() const {
    return {"XDG_DATA_HOME=" + (dir_ / "data").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
  }
  testing::CliOutcome cli(std::vector<std::string> args) { return run(args, environment()); }

  std::string raceAddress(const demo::Meeting& meeting, int raceNo) const {
    return raceFormAddress(server_.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(raceNo)));
  }
};

TEST_F(CliResultsFetch, RecordedRacesGetTheResultsTheirPagesGive) {
  const demo::Date yesterday{sys_days{server_.today()} - days{1}};
  const demo::RaceDay past = demo::generateDay(yesterday), today = demo::generateDay(server_.today());
  const demo::Meeting& meeting = past.meetings.front();
  for (const std::string& address :
       {raceAddress(meeting, 1), raceAddress(meeting, 2), raceAddress(today.meetings.front(), 1)})
    ASSERT_EQ(cli({"race", "--record", address}).status, 0) << address;

  const std::string base = server_.baseUrl();
  testing::CliOutcome fetched = cli({"--service", base, "results", "fetch"});
  ASSERT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(fetched.out, "fetched 2 of 3 races without results; 1 not published, 0 failed, 0 unreadable\n");
  EXPECT_EQ(cli({"--service", base, "results", "fetch", "--date", "2000-01-01"}).out,
            "fetched 0 of 0 races without results; 0 not published, 0 failed, 0 unreadable\n");

  testing::CliOutcome races = cli({"--json", "record", "--races"});
  ASSERT_EQ(races.status, 0) << races.err;
  int withResult = 0;
  const nlohmann::json listed = nlohmann::json::parse(races.out);
  for (const auto& race : listed["races"]) {
    if (race["finish"].is_null()) continue;
    ++withResult;
    const demo::RaceResult drawn = demo::raceResult(yesterday, meeting, meeting.races[race["race"].get<int>() - 1]);
    EXPECT_EQ(race["starters"], drawn.starters);
    EXPECT_EQ(race["finish"].get<std::string>().substr(0, race["finish"].get<std::string>().find(' ')),
              std::to_string(drawn.placings.front().runnerNo));
  }
  EXPECT_EQ(withResult, 2);
}

// Races that failed are each named on standard error and give exit status
// 3; a service that cannot be reached gives one message and status 1.
TEST_F(CliResultsFetch, TheExitStatusSaysWhetherEveryRaceWasTried) {
  const demo::Date yesterday{sys_days{server_.today()} - days{1}};
  const demo::RaceDay past = demo::generateDay(yesterday);
  const demo::Meeting& meeting = past.meetings.front();
  for (int raceNo : {1, 2}) ASSERT_EQ(cli({"race", "--record", raceAddress(meeting, raceNo)}).status, 0);
  demo::DemoServer stopped;
  stopped.start();
  const std::string down = stopped.baseUrl();
  stopped.stop();
  demo::FaultSettings failing;
  failing.fault = demo::Fault::ServerError;
  failing.pathContains = "results.pl";
  server_.setFault(failing);
  const std::string query = demo::dateQuery(yesterday);
  const std::string day = query.substr(0, 4) + "-" + query.substr(4, 2) + "-" + query.substr(6, 2);
  struct Case {
    std::string service;
    int status;
    std::string out, err;
  } cases[] = {
      {down, 1, "",
       "placewise-cli: no results fetched: the service cannot be reached (no connection to the service) at " + down +
           "\n"},
      {server_.baseUrl(), 3,
       "fetched 0 of 2 races without results; 0 not published, 2 failed (2 service answered 500), 0 unreadable\n",
       "placewise-cli: " + day + " m" + meeting.code + " race 1: service answered 500\nplacewise-cli: " + day +
           " m" + meeting.code + " race 2: service answered 500\n"},
  };
  for (const Case& c : cases) {
    const testing::CliOutcome fetched = cli({"--service", c.service, "results", "fetch"});
    EXPECT_EQ(fetched.status, c.status) << c.service;
    EXPECT_EQ(fetched.out, c.out);
    std::string err = fetched.err;
    if (c.status == 3 && err.find("race 2") < err.find("race 1"))  // the two pages end in either order
      err = err.substr(err.find('\n') + 1) + err.substr(0, err.find('\n') + 1);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(CliResultsFetch, AServiceWithoutResultsPagesIsSaidPlainly) {
  std::filesystem::create_directories(dir_ / "config/placewise");
  std::ofstream(dir_ / "config/placewise/placewise.conf") << "ResultsPath=\n";
  const testing::CliOutcome fetched = cli({"--service", server_.baseUrl(), "results", "fetch"});
  EXPECT_EQ(fetched.status, 1);
  EXPECT_NE(fetched.err.find("publishes no results pages"), std::string::npos) << fetched.err;
}

}  // namespace
}  // namespace placewise
