// placewise-cli run as a process on small saved pages: its JSON and table
// output, and its exit status for unreadable files and wrong usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cli_process.hpp"

namespace {

namespace fs = std::filesystem;
using placewise::testing::CliOutcome;
using placewise::testing::fileText;

fs::path fixture(const char* name) { return fs::path(TIPS_FIXTURES) / name; }

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("placewise_cli_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  CliOutcome run(const std::vector<std::string>& args) {
    return placewise::testing::runProgram(PLACEWISE_CLI, args, dir_);
  }

  fs::path dir_;
};

// The expected outputs were written by the tipper as it first shipped;
// scripts rely on them, so the JSON must parse to the same value (keys,
// shapes and every text) and the tables must stay byte for byte.
TEST_F(Cli, PrintsTheExpectedJsonForEachFixture) {
  struct Case {
    std::vector<std::string> command;
    const char* page;
    const char* expected;
  } cases[] = {
      {{"race"}, "race.html", "race.json"},
      {{"race"}, "race_cut_short.html", "race_cut_short.json"},
      {{"race"}, "meetings.html", "race_not_a_race.json"},
      {{"race"}, "race_controls.html", "race_controls.json"},
      {{"race", "--document"}, "race.html", "race.json"},
      {{"race", "--document"}, "race_utf8.html", "race_utf8_document.json"},
      {{"meetings"}, "meetings.html", "meetings.json"},
      {{"meetings"}, "race.html", "meetings_not_a_selection.json"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    args.push_back(fixture(c.page).string());
    const CliOutcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << c.page;
    EXPECT_EQ(nlohmann::json::parse(outcome.out, nullptr, false), nlohmann::json::parse(fileText(fixture(c.expected))))
        << c.command[0] << " " << c.page << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.back(), '\n') << c.page;
    EXPECT_EQ(outcome.err, "") << c.page;
  }
}

TEST_F(Cli, PrintsTablesUnderTheListsColumnHeaders) {
  struct Case {
    std::vector<std::string> command;
    const char* page;
    const char* expected;
  } cases[] = {
      {{"race"}, "race.html", "race.tsv"},
      {{"race"}, "race_controls.html", "race_controls.tsv"},
      {{"race", "--document"}, "race.html", "race.tsv"},
      {{"race", "--document"}, "race_utf8.html", "race_utf8_document.tsv"},
      {{"meetings"}, "meetings.html", "meetings.tsv"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.command;
    args.push_back(fixture(c.page).string());
    const CliOutcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << c.page;
    EXPECT_EQ(outcome.out, fileText(fixture(c.expected))) << c.command[0] << " " << c.page;
  }
}

TEST_F(Cli, ListsTheRunnersStoredBeforeTheScanFailed) {
  // Row 101 has no runner slot: the scan fails there and slots 1-100 stay.
  std::string page = "<table><tr><td>3</td><td>3</td><td>3</td></tr></table><hr>\r\n<table><tr><td>Stakes</td></tr>\r\n";
  std::string expected = "{\"runners\": [";
  for (int r = 1; r <= 101; ++r) {
    page += "<tr><td>" + std::to_string(r) + "</td><td>1</td><td>H</td><td>J</td><td>58</td></tr>\r\n";
    if (r <= 100) expected += std::string(r > 1 ? ", " : "") + "[\"" + std::to_string(r) + "\", \"1\", \"H\", \"J\", \"58\", \"H\"]";
  }
  page += "</table><hr>\r\n";
  expected += "], \"tips\": [[\" 1st\", \" 100.  H\", \" 80%\"], [\" 2nd\", \" 99.  H\", \" 80%\"], "
              "[\" 3rd\", \" 98.  H\", \" 80%\"]]}\n";
  std::ofstream(dir_ / "long.html", std::ios::binary) << page;
  const CliOutcome outcome = run({"race", "--json", (dir_ / "long.html").string()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(nlohmann::json::parse(outcome.out, nullptr, false), nlohmann::json::parse(expected));
}

TEST_F(Cli, ExitStatusesForHelpUnreadableFilesAndWrongUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usageOnStdout, usageOnStderr;
    const char* errorNaming;
  } cases[] = {
      {{"--help"}, 0, true, false, nullptr},
      {{"race", "missing.html", "-h"}, 0, true, false, nullptr},
      {{"race", (dir_ / "missing.html").string()}, 1, false, false, "missing.html"},
      {{"meetings", dir_.string()}, 1, false, false, "placewise_cli_test_"},
      {{}, 2, false, true, nullptr},
      {{"race"}, 2, false, true, nullptr},
      {{"race", "a.html", "b.html"}, 2, false, true, nullptr},
      {{"tips", "a.html"}, 2, false, true, nullptr},
      {{"race", "a.html", "--xml"}, 2, false, true, nullptr},
  };
  for (const Case& c : cases) {
    const std::string what = c.args.empty() ? "no arguments" : c.args[0] + " ...";
    const CliOutcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << what;
    EXPECT_EQ(outcome.out.find("usage: placewise-cli") == 0, c.usageOnStdout) << what;
    EXPECT_EQ(outcome.err.find("usage: placewise-cli") == 0, c.usageOnStderr) << what;
    if (c.errorNaming) {
      EXPECT_NE(outcome.err.find(c.errorNaming), std::string::npos) << outcome.err;
    }
  }
}

}  // namespace
