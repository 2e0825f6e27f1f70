// placewise-cli's record commands as a process: a race recorded as its tips
// are printed, results imported, the report and races printed, and a record
// that cannot be written costing one notice and never the tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/record/record_test_support.hpp"
#include "tests/support/cli_process.hpp"

namespace placewise {
namespace {

namespace fs = std::filesystem;
using testing::CliOutcome;

const std::string kRacePage = std::string(TIPS_FIXTURES) + "/race.html";

class CliRecord : public ::testing::Test {
 protected:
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
                          std::to_string(first) + ",5,4.0,1.5 2.0\n";
  writeFile(folder_.path() / "results.csv", "date,meeting,race,placings,starters,win,places\n" + row);
  const CliOutcome imported = run({"results", "import", (folder_.path() / "results.csv").string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("imported 1 result:"), std::string::npos) << imported.out;

  // Five starters pay two places: the 2nd tip won (4.0 win and 1.5 place
  // back), the 1st tip ran second (2.0 back); staked six units, back 7.5.
  const nlohmann::json report = nlohmann::json::parse(run({"--json", "record"}).out);
  EXPECT_EQ(report["racesWithResults"], 1);
  EXPECT_EQ(report["figures"]["anyTipPlaced"]["hits"], 1);
  EXPECT_EQ(report["figures"]["tipWon"][1]["hits"], 1);
  EXPECT_DOUBLE_EQ(report["figures"]["stakes"]["profit"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(report["figures"]["chance"].get<double>(), 0.4);

  const CliOutcome csv = run({"--csv", "record", "--races"});
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2) << csv.out;
  const CliOutcome backtest = run({"--json", "backtest", "--weights", "100,100,100"});
  EXPECT_EQ(nlohmann::json::parse(backtest.out)["figures"], report["figures"]);
  EXPECT_EQ(run({"backtest", "--weights", "100,100"}).status, 2);

  writeFile(folder_.path() / "bad.csv", "date,meeting,race,placings,starters\n" + row.substr(0, row.find(",5,")) +
                                            ",5\nnot,a,race,1,5\n");
  const CliOutcome refused = run({"results", "import", (folder_.path() / "bad.csv").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("line 3: "), std::string::npos) << refused.err;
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
