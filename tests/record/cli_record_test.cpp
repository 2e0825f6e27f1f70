// placewise-cli's record commands as a process: a race recorded as its tips
// are printed, results imported, the report and races printed, and a record
// that cannot be written costing one notice and never the tips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/record/record_test_support.hpp"
#include "tests/support/cli_process.hpp"

namespace placewise {
namespace {

namespace fs = std::filesystem;
using testing::CliOutcome;

const std::string kUndatedPage = std::string(TIPS_FIXTURES) + "/race.html";

// The fixture race page with a header that names its meeting, day and race.
std::string datedRacePage(const char* meeting, const char* day) {
  std::ifstream in(kUndatedPage, std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cells = "<td>3</td><td>3</td><td>3</td>";
  page.replace(page.find(cells), cells.size(),
               std::string("<td>") + meeting + "</td><td>" + day + "</td><td>3</td>");
  return page;
}

class CliRecord : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(kRacePage, datedRacePage("Randwick", "Saturday 12 December 2026")); }

  CliOutcome run(const std::vector<std::string>& args) {
    return testing::runProgram(PLACEWISE_CLI, args, folder_.path(),
                               {"XDG_DATA_HOME=" + (folder_.path() / "data").string(),
                                "XDG_CONFIG_HOME=" + (folder_.path() / "config").string()});
  }
  void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void writeSettings(const std::string& lines) { writeFile(folder_.path() / "config/placewise/placewise.conf", lines); }

  testing::TemporaryFolder folder_{"placewise_cli_record_test"};
  const std::string kRacePage = (folder_.path() / "pages/race.html").string();
};

TEST_F(CliRecord, RecordsImportsAndReports) {
  const CliOutcome plain = run({"race", kRacePage});
  const CliOutcome recorded = run({"race", "--record", kRacePage});
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.out, plain.out);
  EXPECT_EQ(recorded.err, "");
  EXPECT_TRUE(fs::exists(folder_.path() / "data/placewise/record.sqlite"));

  const nlohmann::json races = nlohmann::json::parse(run({"--json", "record", "--races"}).out)["races"];
  ASSERT_EQ(races.size(), 1u);
  const nlohmann::json& race = races[0];
  ASSERT_EQ(race["tips"].size(), 3u);
  const int first = race["tips"][0]["number"], second = race["tips"][1]["number"];
  const std::string row = race["date"].get<std::string>() + "," + race["meeting"].get<std::string>() + "," +
                          std::to_string(race["race"].get<int>()) + "," + std::to_string(second) + " " +
                          std::to_string(first) + ",4,4.0\n";
  writeFile(folder_.path() / "results.csv", "date,meeting,race,placings,starters,win,places\n" + row);
  const CliOutcome imported = run({"results", "import", (folder_.path() / "results.csv").string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("imported 1 result:"), std::string::npos) << imported.out;

  // Four of the seven runners were left to start, so the race pays the win
  // only: the 2nd tip won (4.0 back); staked three units, back 4.0.
  const nlohmann::json report = nlohmann::json::parse(run({"--json", "record"}).out);
  EXPECT_EQ(report["racesWithResults"], 1);
  EXPECT_EQ(report["figures"]["anyTipPlaced"]["hits"], 1);
  EXPECT_EQ(report["figures"]["tipWon"][1]["hits"], 1);
  EXPECT_DOUBLE_EQ(report["figures"]["stakes"]["profit"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(report["figures"]["chance"].get<double>(), 0.25);
  // All of it win bets, none place bets; the 2nd tip's win, at one chance
  // in four, has p 0.25.
  EXPECT_DOUBLE_EQ(report["figures"]["winStakes"]["profit"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(report["figures"]["placeStakes"]["turnover"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(report["figures"]["tipWon"][1]["pValue"].get<double>(), 0.25);
  EXPECT_EQ(report["figures"]["tooFewRacesToJudge"], true);

  const CliOutcome csv = run({"--csv", "record", "--races"});
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2) << csv.out;
  const CliOutcome backtest = run({"--json", "backtest", "--weights", "100,100,100"});
  EXPECT_EQ(nlohmann::json::parse(backtest.out)["figures"], report["figures"]);
  EXPECT_EQ(run({"backtest", "--weights", "100,100"}).status, 2);

  writeFile(folder_.path() / "bad.csv", "date,meeting,race,placings,starters\n" + row.substr(0, row.find(",4,")) +
                                            ",4\nnot,a,race,1,5\n");
  const CliOutcome refused = run({"results", "import", (folder_.path() / "bad.csv").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("line 3: "), std::string::npos) << refused.err;
}

// Every number of a JSON report is finite; nulls only where the README
// allows them.
void expectFiniteNumbers(const nlohmann::json& value, const std::string& where) {
  if (value.is_number()) {
    EXPECT_TRUE(std::isfinite(value.get<double>())) << where;
  }
  if (value.is_null()) {
    EXPECT_TRUE(where == "/from" || where == "/to" || where == "/meeting") << where;
  }
  if (value.is_object())
    for (const auto& [key, item] : value.items()) expectFiniteNumbers(item, where + "/" + key);
  if (value.is_array())
    for (std::size_t k = 0; k < value.size(); ++k) expectFiniteNumbers(value[k], where + "/" + std::to_string(k));
}

// A record with no races, one race without a result, and with one: a
// report in every form, and not a figure that is not a number.
TEST_F(CliRecord, AnEmptyOrOneRaceRecordReportsNoNaN) {
  const auto expectNumbers = [&](const char* state) {
    expectFiniteNumbers(nlohmann::json::parse(run({"--json", "record"}).out), "");
    for (const char* form : {"--csv", "--tsv", "--table"}) {
      const CliOutcome outcome = run({form, "record"});
      EXPECT_EQ(outcome.status, 0) << state << " " << form << ": " << outcome.err;
      for (const char* bad : {"nan", "inf"}) EXPECT_EQ(outcome.out.find(bad), std::string::npos) << state << form;
    }
  };
  fs::create_directories(folder_.path() / "data/placewise");
  RecordStore(folder_.path() / "data/placewise/record.sqlite");
  expectNumbers("empty");
  run({"race", "--record", kRacePage});
  expectNumbers("one race without a result");
  const nlohmann::json race = nlohmann::json::parse(run({"--json", "record", "--races"}).out)["races"][0];
  writeFile(folder_.path() / "results.csv", "date,meeting,race,placings,starters\n" + race["date"].get<std::string>() +
                                                 "," + race["meeting"].get<std::string>() + "," +
                                                 std::to_string(race["race"].get<int>()) + ",1,3\n");
  ASSERT_EQ(run({"results", "import", (folder_.path() / "results.csv").string()}).status, 0);
  expectNumbers("one race of three starters, no dividends");
}

// A saved page is recorded under what its header says, whatever its file is
// called; a page that does not say its day is not recorded, and says so.
TEST_F(CliRecord, ARaceIsKnownByItsPageNeverByItsFileName) {
  const std::string renamed = (folder_.path() / "r1.htm").string(), other = (folder_.path() / "race1.htm").string();
  writeFile(renamed, datedRacePage(" Randwick ", "Saturday 12 December 2026"));
  writeFile(other, datedRacePage("RANDWICK", "12 December 2026"));
  for (const std::string& page : {kRacePage, renamed, other}) {
    const CliOutcome recorded = run({"race", "--record", page});
    EXPECT_EQ(recorded.status, 0) << page << ": " << recorded.err;
    EXPECT_EQ(recorded.err, "") << page;
  }
  const CliOutcome undated = run({"race", "--record", kUndatedPage});
  EXPECT_EQ(undated.status, 0);
  EXPECT_EQ(undated.out, run({"race", kUndatedPage}).out);
  EXPECT_NE(undated.err.find("not recorded: " + kUndatedPage + ": its page gives no race day"), std::string::npos)
      << undated.err;

  const nlohmann::json races = nlohmann::json::parse(run({"--json", "record", "--races"}).out)["races"];
  ASSERT_EQ(races.size(), 1u) << races;
  EXPECT_EQ(races[0]["date"], "2026-12-12");
  EXPECT_EQ(races[0]["meeting"], "Randwick");
  EXPECT_EQ(races[0]["meetingName"], "RANDWICK");  // as the page viewed last names it
  EXPECT_EQ(races[0]["race"], 3);
}

// One meeting query for every command: a link in either case, its code, or
// its whole name in any letter case, with spaces around; not a first word.
TEST_F(CliRecord, EveryCommandNamesAMeetingTheSameWay) {
  ShownRace race = testing::shownRace("2026-10-04", 1);
  race.meetingLink = u"m051534";
  race.meetingName = u"Moonee Valley";
  {
    RecordStore store(folder_.path() / "data/placewise/record.sqlite");
    store.addResult(store.recordRace(race), {{{1}, {2}, {3}}, 8, {}, {}});
  }
  struct Case {
    const char* query;
    std::size_t races;
  } cases[] = {{"m051534", 1}, {"M051534", 1}, {"051534", 1}, {"moonee valley", 1}, {" Moonee Valley ", 1},
               {"MOONEE VALLEY", 1}, {"Moonee", 0}, {"05153", 0}};
  for (const Case& c : cases) {
    const nlohmann::json races = nlohmann::json::parse(run({"--json", "record", "--races", "--meeting", c.query}).out);
    EXPECT_EQ(races["races"].size(), c.races) << c.query;
    const nlohmann::json backtest = nlohmann::json::parse(run({"--json", "backtest", "--meeting", c.query}).out);
    EXPECT_EQ(backtest["racesWithResults"], c.races) << c.query;
    writeFile(folder_.path() / "results.csv", std::string("2026-10-04,\"") + c.query + "\",1,1 2 3,8\n");
    const CliOutcome imported = run({"results", "import", (folder_.path() / "results.csv").string()});
    EXPECT_EQ(imported.status, c.races == 1 ? 0 : 1) << c.query << ": " << imported.err;
  }
}

// A command that only reads says there is no record yet, and makes none.
TEST_F(CliRecord, ReadingCommandsMakeNoRecord) {
  for (const char* command : {"record", "backtest"}) {
    const CliOutcome outcome = run({command});
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_NE(outcome.err.find("There is no record yet"), std::string::npos) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "data/placewise"));
}

// The reading commands read a record in a folder its user cannot write;
// run by root, they run as nobody, who cannot write it either.
TEST_F(CliRecord, ReadingCommandsWorkInAReadOnlyFolder) {
  ASSERT_EQ(run({"race", "--record", kRacePage}).status, 0);
  const fs::path folder = folder_.path() / "data/placewise";
  using fs::perms;
  const perms readable = perms::owner_read | perms::group_read | perms::others_read;
  fs::permissions(folder / "record.sqlite", readable);
  fs::permissions(folder, readable | perms::owner_exec | perms::group_exec | perms::others_exec);
  const bool root = ::geteuid() == 0;
  for (const char* command : {"record", "backtest"}) {
    std::vector<std::string> args = {command};
    if (root) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", PLACEWISE_CLI});
    const CliOutcome outcome =
        testing::runProgram(root ? "/usr/bin/setpriv" : PLACEWISE_CLI, args, folder_.path(),
                            {"XDG_DATA_HOME=" + (folder_.path() / "data").string(),
                             "XDG_CONFIG_HOME=" + (folder_.path() / "config").string()});
    EXPECT_EQ(outcome.status, 0) << command << ": " << outcome.err;
    EXPECT_NE(outcome.out.find("Place terms"), std::string::npos) << command << ": " << outcome.out;
  }
  fs::permissions(folder, perms::owner_all);
}

// Two pages with the record unusable: both pages' tips printed as without
// recording, and one notice for the lot.
TEST_F(CliRecord, ARecordThatCannotBeWrittenCostsOneNotice) {
  const std::string folder = folder_.path().string();
  struct Case {
    const char* what;
    std::string settings;
    std::function<void()> prepare;
    const char* notice;
  } cases[] = {
      {"corrupt", "RecordFile=" + folder + "/bad.sqlite\n",
       [&] { writeFile(folder_.path() / "bad.sqlite", std::string(8192, 'x')); }, "is damaged"},
      {"folder cannot be made", "RecordFile=" + folder + "/plain/record.sqlite\n",
       [&] { writeFile(folder_.path() / "plain", "x"); }, "cannot be made"},
      {"recording off", "Record=false\n", [] {}, "recording is off"},
  };
  const CliOutcome plain = run({"race", kRacePage, kRacePage});
  for (const Case& c : cases) {
    writeSettings(c.settings);
    c.prepare();
    const CliOutcome outcome = run({"race", "--record", kRacePage, kRacePage});
    EXPECT_EQ(outcome.status, 0) << c.what;
    EXPECT_EQ(outcome.out, plain.out) << c.what;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.what << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("not recorded: "), std::string::npos) << c.what << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.notice), std::string::npos) << c.what << ": " << outcome.err;
  }
}

}  // namespace
}  // namespace placewise
