// placewise-cli sheet against the stand-in service: every race of a meeting
// as `race --json` gives it for the race's page, a failed race said with
// exit status 3 while the others are read, and the whole page as CSV.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/addresses.hpp"
#include "tests/service/cli_service_test.hpp"

namespace placewise {
namespace {

using namespace std::chrono;
using nlohmann::json;
using testing::CliOutcome;

std::string isoDate(demo::Date date) {
  const std::string compact = demo::dateQuery(date);
  return compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2);
}

class CliSheet : public testing::CliServiceTest {
 protected:
  CliSheet() : CliServiceTest("placewise_cli_sheet") {}

  json runJson(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
    const CliOutcome outcome = run(args, environment);
    std::string command;
    for (const std::string& arg : args) command += " " + arg;
    EXPECT_EQ(outcome.status, 0) << command << "\n" << outcome.err;
    return json::parse(outcome.out, nullptr, false);
  }
};

TEST_F(CliSheet, EveryRaceIsWhatRaceGivesForItsPage) {
  struct Case {
    demo::Date date;
    std::size_t meeting;                       // from the end when `fromEnd`
    bool fromEnd;
    std::string (*query)(const demo::Meeting&);  // how --meeting names it
    bool serviceFromFile;                        // placewise.conf names it, not --service
  } cases[] = {
      {2026y / 12 / 12, 0, false, [](const demo::Meeting& m) { return "m" + m.code; }, false},
      {2027y / 1 / 1, 0, true, [](const demo::Meeting& m) { return m.code; }, false},
      {2028y / 2 / 29, 1, false, [](const demo::Meeting& m) { return toUtf8(lowerCase(m.name)); }, true},
  };
  const std::string base = server_.baseUrl();
  const std::filesystem::path config = dir_ / "config";
  std::filesystem::create_directories(config / "placewise");
  std::ofstream(config / "placewise/placewise.conf") << "ServiceBaseUrl=" << base << "/\n";
  for (const Case& c : cases) {
    const demo::RaceDay day = demo::generateDay(c.date);
    const demo::Meeting& meeting = day.meetings[c.fromEnd ? day.meetings.size() - 1 - c.meeting : c.meeting];
    std::vector<std::string> args = {"--json", "sheet", "--date", isoDate(c.date), "--meeting", c.query(meeting)};
    if (!c.serviceFromFile) args.insert(args.begin() + 1, {"--service", c.fromEnd ? base + "/" : base});
    const json sheet = runJson(args, {"XDG_CONFIG_HOME=" + config.string()});
    EXPECT_EQ(sheet["date"], demo::dateListText(c.date));
    ASSERT_EQ(sheet["meetings"].size(), 1u) << isoDate(c.date);
    const json& races = sheet["meetings"][0]["races"];
    EXPECT_EQ(sheet["meetings"][0]["link"], "m" + meeting.code);
    ASSERT_EQ(races.size(), meeting.races.size()) << isoDate(c.date);
    for (std::size_t r = 0; r < races.size(); ++r) {
      const json& race = races[r];
      const std::string address = race["address"];
      EXPECT_EQ(address, raceFormAddress(base, ascii("m" + meeting.code), ascii(std::to_string(r + 1))));
      EXPECT_TRUE(race["error"].is_null()) << race["error"];
      const json alone = runJson({"--json", "race", address});
      EXPECT_EQ(race["runners"], alone["runners"]) << address;
      EXPECT_EQ(race["tips"], alone["tips"]) << address;
      EXPECT_EQ(race["breakdown"].size(), alone["runners"].size()) << address;
    }
  }
}

TEST_F(CliSheet, AFailedRaceIsSaidAndTheOthersAreRead) {
  const demo::RaceDay day = demo::generateDay(server_.today());
  const demo::Meeting& meeting = day.meetings.front();
  demo::FaultSettings fault;
  fault.fault = demo::Fault::ServerError;
  fault.pathContains = "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + "2.htm";
  server_.setFault(fault);
  const std::string page = meetingSelectionAddress(server_.baseUrl());
  const CliOutcome tables = run({"sheet", page, "--meeting", meeting.code});
  EXPECT_EQ(tables.status, 3);
  EXPECT_NE(tables.err.find("race 2 of " + toUtf8(meeting.name) + " (" +
                            raceFormAddress(server_.baseUrl(), ascii("m" + meeting.code), u"2") +
                            "): service answered 500"),
            std::string::npos)
      << tables.err;
  std::istringstream lines(tables.out);
  int withTips = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("2\t")) {
      EXPECT_NE(line.find("\tservice answered 500\t"), std::string::npos) << line;
    }
    if (line.find("%\t") != std::string::npos) ++withTips;
  }
  EXPECT_EQ(withTips, static_cast<int>(meeting.races.size()) - 1) << tables.out;
  const CliOutcome sheet = run({"--json", "sheet", page, "--meeting", meeting.code, "--jobs", "1"});
  EXPECT_EQ(sheet.status, 3);
  const json races = json::parse(sheet.out, nullptr, false)["meetings"][0]["races"];
  for (std::size_t r = 0; r < races.size(); ++r)
    EXPECT_EQ(races[r]["error"], r == 1 ? json("service answered 500") : json(nullptr)) << r;
}

TEST_F(CliSheet, TheWholePageAsCsvHasARowForEveryRunner) {
  const demo::RaceDay day = demo::generateDay(server_.today());
  const CliOutcome csv = run({"--csv", "sheet", meetingSelectionAddress(server_.baseUrl())});
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::size_t runners = 0;
  for (const demo::Meeting& meeting : day.meetings)
    for (const demo::Race& race : meeting.races) runners += race.runners.size();
  std::istringstream lines(csv.out);
  std::set<std::string> links;
  std::size_t rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    EXPECT_TRUE(line.ends_with("\r")) << line;
    if (rows > 0) links.insert(line.substr(11, line.find(',', 11) - 11));
  }
  EXPECT_EQ(rows, 1 + runners);
  EXPECT_EQ(links.size(), day.meetings.size());
  const CliOutcome unknown = run({"sheet", meetingSelectionAddress(server_.baseUrl()), "--meeting", "nowhere"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no meeting nowhere"), std::string::npos) << unknown.err;
}

// A meeting recorded by sheet --record, then one of its races again by its
// address: the race is known as the same race, so the record holds the
// meeting's races once each, under the page's date and the meeting's link.
TEST_F(CliSheet, RecordedSheetAndRaceAreOneRecord) {
  const demo::Date date = 2026y / 12 / 12;
  const demo::RaceDay day = demo::generateDay(date);
  const demo::Meeting& meeting = day.meetings.front();
  const std::vector<std::string> data = {"XDG_DATA_HOME=" + (dir_ / "data").string()};
  runJson({"--json", "--service", server_.baseUrl(), "sheet", "--date", isoDate(date), "--meeting", meeting.code,
           "--record"},
          data);
  runJson({"--json", "race", "--record", raceFormAddress(server_.baseUrl(), ascii("m" + meeting.code), u"2")}, data);
  const json races = runJson({"--json", "record", "--races"}, data)["races"];
  ASSERT_EQ(races.size(), meeting.races.size());
  for (const json& race : races) {
    EXPECT_EQ(race["date"], isoDate(date));
    EXPECT_EQ(race["meeting"], "m" + meeting.code);
    EXPECT_EQ(race["tips"].size(), 3u);
  }
}

}  // namespace
}  // namespace placewise
