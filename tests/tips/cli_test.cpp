// placewise-cli run as a process on small saved pages: its JSON and table
// output, and its exit status for unreadable files and wrong usage.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "placewise_config.hpp"
#include "tests/support/cli_process.hpp"

namespace {

namespace fs = std::filesystem;
using placewise::testing::CliOutcome;
using placewise::testing::fileText;

// Path of a saved page or expected output in the fixture folder, whose location TIPS_FIXTURES
// gives at build time.
fs::path fixture(const char* name) { return fs::path(TIPS_FIXTURES) / name; }

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("placewise_cli_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the built PLACEWISE_CLI with the arguments; the NAME=value entries in environment apply
  // to the child alone, and its output is captured through files in the scratch folder.
  CliOutcome run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
    return placewise::testing::runProgram(PLACEWISE_CLI, args, dir_, environment);
  }

  fs::path dir_;
};

// The expected outputs were written by the tipper as it first shipped, with
// the chances added since (of a record that does not exist: what they
// need); scripts rely on them, so the JSON must parse to the same value
// (keys, shapes and every text) and the tables must stay byte for byte.
TEST_F(Cli, PrintsTheExpectedJsonForEachFixture) {
  // command is what follows --json, page the fixture read, expected the fixture its JSON must
  // equal, status the exit status, and err the text standard error must end with.
  struct Case {
    std::vector<std::string> command;
    const char* page;
    const char* expected;
    int status = 0;
    const char* err = "";
  } cases[] = {
      {{"race"}, "race.html", "race.json"},
      {{"race"}, "race_cut_short.html", "race_cut_short.json"},
      {{"race"}, "meetings.html", "race_not_a_race.json", 1, "not a race form page: no runners\n"},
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
    // Data and config homes are pointed at the scratch folder, so no settings or saved record of
    // the user running the tests can reach the program.
    const CliOutcome outcome = run(args, {"XDG_DATA_HOME=" + dir_.string(), "XDG_CONFIG_HOME=" + dir_.string()});
    EXPECT_EQ(outcome.status, c.status) << c.page;
    // Parsing with allow_exceptions false turns unparsable output into a discarded value that
    // equals no fixture, so bad JSON fails the comparison rather than throwing out of the test.
    EXPECT_EQ(nlohmann::json::parse(outcome.out, nullptr, false), nlohmann::json::parse(fileText(fixture(c.expected))))
        << c.command[0] << " " << c.page << "\n" << outcome.out;
    // The value comparison ignores whitespace, so the final newline is checked on its own.
    EXPECT_EQ(outcome.out.back(), '\n') << c.page;
    EXPECT_TRUE(outcome.err.ends_with(c.err)) << c.page << outcome.err;
    // An expected err of "" makes ends_with always true, so in that case the whole of standard
    // error must be empty.
    if (!*c.err) {
      EXPECT_EQ(outcome.err, "") << c.page;
    }
  }
}

// --service is given in the meetings case so the race addresses in its table do not depend on a
// settings file or the compiled-in address.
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
      {{"--service", "http://127.0.0.1:9000", "meetings"}, "meetings.html", "meetings.tsv"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.command;
    args.push_back(fixture(c.page).string());
    const CliOutcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << c.page;
    EXPECT_EQ(outcome.out, fileText(fixture(c.expected))) << c.command[0] << " " << c.page;
  }
}

// Builds a page whose runners table has 101 rows, while the expected JSON lists only the first 100
// rows, each with six fields.
TEST_F(Cli, ListsTheRunnersStoredBeforeTheScanFailed) {
  // Row 101 has no runner slot: the scan fails there and slots 1-100 stay.
  std::string page = "<table><tr><td>3</td><td>3</td><td>3</td></tr></table><hr>\r\n<table><tr><td>Stakes</td></tr>\r\n";
  std::string expected = "{\"runners\": [";
  for (int r = 1; r <= 101; ++r) {
    page += "<tr><td>" + std::to_string(r) + "</td><td>1</td><td>H</td><td>J</td><td>58</td></tr>\r\n";
    if (r <= 100) expected += std::string(r > 1 ? ", " : "") + "[\"" + std::to_string(r) + "\", \"1\", \"H\", \"J\", \"58\", \"H\"]";
  }
  page += "</table><hr>\r\n";
  // With every runner alike, the three tips fall on the last stored rows, 100, 99 and 98, each at
  // 80%.
  expected += "], \"tips\": [[\" 1st\", \" 100.  H\", \" 80%\"], [\" 2nd\", \" 99.  H\", \" 80%\"], "
              "[\" 3rd\", \" 98.  H\", \" 80%\"]]}\n";
  std::ofstream(dir_ / "long.html", std::ios::binary) << page;
  const CliOutcome outcome = run({"race", "--json", (dir_ / "long.html").string()});
  EXPECT_EQ(outcome.status, 0);
  nlohmann::json out = nlohmann::json::parse(outcome.out, nullptr, false);
  // chances is erased before comparing, so only runners and tips are pinned by this test.
  out.erase("chances");
  EXPECT_EQ(out, nlohmann::json::parse(expected));
}

TEST_F(Cli, SeveralPagesInOneCallInTheOrderGiven) {
  const std::string race = fixture("race.html").string(), cutShort = fixture("race_cut_short.html").string();
  // The JSON form prints one object per line, in argument order, with the repeated page printed
  // again.
  const CliOutcome json = run({"--json", "race", race, cutShort, race});
  EXPECT_EQ(json.status, 0);
  std::istringstream lines(json.out);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line, nullptr, false));
  EXPECT_EQ(objects, (std::vector<nlohmann::json>{nlohmann::json::parse(fileText(fixture("race.json"))),
                                                   nlohmann::json::parse(fileText(fixture("race_cut_short.json"))),
                                                   nlohmann::json::parse(fileText(fixture("race.json")))}));
  const CliOutcome tables = run({"race", race, race});
  // The table form heads each page with "Page", a tab and its path, and separates pages with a
  // blank line.
  EXPECT_EQ(tables.out, "Page\t" + race + "\n" + fileText(fixture("race.tsv")) + "\nPage\t" + race + "\n" +
                            fileText(fixture("race.tsv")));
}

// Many pages are read a few at a time, yet each page's output, and what
// is said of a page that fails, comes in the order given, exactly as each
// page alone gives it; the CSV header comes once.
TEST_F(Cli, ManyPagesGiveWhatEachGivesAloneInTheOrderGiven) {
  // The kinds are three real pages, a missing file and an empty one; index i*7 mod 5 equals i*2
  // mod 5 and cycles 0, 2, 4, 1, 3, so each kind comes 12 times in a scattered order.
  std::ofstream(dir_ / "empty.html").close();
  const std::vector<std::string> kinds = {fixture("race.html").string(), (dir_ / "missing.html").string(),
                                          (dir_ / "empty.html").string(), fixture("race_cut_short.html").string(),
                                          fixture("race_controls.html").string()};
  std::vector<std::string> pages;
  for (std::size_t i = 0; i < 60; ++i) pages.push_back(kinds[i * 7 % kinds.size()]);
  // For each output form, every kind is first run alone, and the expected output of the 60-page
  // run is stitched together from those single runs.
  for (const std::string form : {"--tsv", "--json", "--csv"}) {
    std::vector<CliOutcome> alone;
    for (const std::string& kind : kinds) alone.push_back(run({form, "race", kind}));
    // Status 3 is what a run gives when some pages print and others fail, as the exit status cases
    // below show.
    CliOutcome expected{3, {}, {}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const CliOutcome& page = alone[i * 7 % kinds.size()];
      expected.err += page.err;
      // A page that fails adds only its error text, and no heading or blank line.
      if (page.out.empty()) continue;
      // The blank line comes before every heading but the first, so the first page must print;
      // here it is race.html.
      if (form == "--tsv") expected.out += (i > 0 ? "\nPage\t" : "Page\t") + pages[i] + "\n" + page.out;
      if (form == "--json") expected.out += page.out;
      // The CSV header, which runs up to the first CRLF, is kept from the first page that prints;
      // each later page adds only its rows.
      if (form == "--csv") expected.out += expected.out.empty() ? page.out : page.out.substr(page.out.find("\r\n") + 2);
    }
    std::vector<std::string> args = {form, "race"};
    args.insert(args.end(), pages.begin(), pages.end());
    const CliOutcome all = run(args);
    EXPECT_EQ(all.status, expected.status) << form;
    EXPECT_EQ(all.out, expected.out) << form;
    // Standard error must follow page order exactly, even though the pages are read a few at a
    // time.
    EXPECT_EQ(all.err, expected.err) << form;
  }
}

// Options may stand among and after the pages, and --service's address
// before them is no page: the output is the same as with the options first.
TEST_F(Cli, OptionsAmongThePagesCountAsIfGivenFirst) {
  const std::string a = fixture("race.html").string(), b = fixture("race_cut_short.html").string();
  struct Case {
    std::vector<std::string> given, optionsFirst;
  };
  // After "--" the rest are taken as pages; the address after --service is taken as the option's
  // value, never as a page.
  const Case cases[] = {
      {{"race", a, "--json", b, a}, {"--json", "race", a, b, a}},
      {{"race", a, b, "--breakdown"}, {"race", "--breakdown", a, b}},
      {{"race", "--service", "http://localhost:1", a, b}, {"--service", "http://localhost:1", "race", a, b}},
      {{"race", "--", a, b}, {"race", a, b}},
  };
  for (const Case& c : cases) {
    const CliOutcome given = run(c.given), optionsFirst = run(c.optionsFirst);
    // Only the reordered form's status is checked; the options-first form is compared through its
    // output and errors.
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, optionsFirst.out) << c.given[1];
    EXPECT_EQ(given.err, optionsFirst.err) << c.given[1];
  }
}

// The worked example's runners are the first five of race.html; two more
// scratched runners do not change their figures.
TEST_F(Cli, BreakdownAddsTheFiguresOfEveryRating) {
  const CliOutcome outcome = run({"--json", "race", "--breakdown", fixture("race.html").string()});
  EXPECT_EQ(outcome.status, 0);
  const nlohmann::json race = nlohmann::json::parse(outcome.out, nullptr, false);
  // Everything but the breakdown must equal race.json, so --breakdown only adds a key.
  nlohmann::json withoutBreakdown = race;
  withoutBreakdown.erase("breakdown");
  EXPECT_EQ(withoutBreakdown, nlohmann::json::parse(fileText(fixture("race.json"))));
  // One entry per runner row, scratched rows included: race.html has seven rows.
  ASSERT_EQ(race["breakdown"].size(), 7u);
  // The rating is the sum of the three terms: 0.2 + 3.5 + 0.6666667 = 4.366667; row 1's 3.8 + 0 +
  // 2.3333333 = 6.133333 is higher, so row 2 places 1st and row 1 2nd.
  EXPECT_EQ(race["breakdown"][1], nlohmann::json::parse(R"({"row": 2, "scratched": false, "formFigure": 0.2,
      "weightKg": 54.5, "weightTerm": 3.5, "barrierFigure": 0.6666667, "rating": 4.366667, "place": 1})"));
  // A scratched runner's rating is 10000, far above any real rating, so it ranks behind the field.
  EXPECT_EQ(race["breakdown"][3]["rating"], 10000);
  EXPECT_EQ(race["breakdown"][3]["scratched"], true);
  const CliOutcome tables = run({"race", "--breakdown", fixture("race.html").string()});
  // The table form prints the breakdown under its own header line, with the same figures as the
  // JSON and Win as a percentage.
  EXPECT_NE(tables.out.find("\nRow\tScratched\tForm Figure\tWeight (kg)\tWeight Term\tBarrier Figure\tRating\tPlace\tWin\n"
                            "1\tno\t3.8\t58\t0\t2.3333333\t6.133333\t2\t32%\n"),
            std::string::npos)
      << tables.out;
}

// RFC 4180 fields of `csv`, row by row.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  // Starts with one row of one empty field; inside quotes a doubled quote is a literal quote;
  // otherwise a quote toggles quoting; outside quotes a comma opens a field and a CRLF a row;
  // every other byte, bare CR or LF too, joins the field.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted && c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
      rows.back().back().push_back('"');
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      rows.back().emplace_back();
    } else if (!quoted && c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      rows.emplace_back(1);
      ++i;
    } else {
      rows.back().back().push_back(c);
    }
  }
  // Output ending in CRLF leaves one empty row opened after the last line, and it is dropped here.
  rows.pop_back();
  return rows;
}

TEST_F(Cli, CsvQuotesNamesWithCommasAndQuotationMarks) {
  const CliOutcome outcome = run({"--csv", "race", fixture("race.html").string(), fixture("race_controls.html").string()});
  EXPECT_EQ(outcome.status, 0);
  const std::vector<std::vector<std::string>> rows = csvRows(outcome.out);
  // One header, then the seven rows of race.html and the three of race_controls.html, so the
  // header is printed only once across both pages.
  ASSERT_EQ(rows.size(), 1u + 7u + 3u);
  // Every row has as many fields as the header, so no comma or quote inside a name split a field.
  for (const auto& row : rows) EXPECT_EQ(row.size(), rows[0].size());
  const std::size_t name = 12, tip = 23;
  EXPECT_EQ(rows[0][name], "Horse Name");
  EXPECT_EQ(rows[6][name], "SAY \"WHEN\" \\ NOW");
  // Curly quotes are not CSV quote characters and pass through unchanged; the comma is what makes
  // this field quoted.
  EXPECT_EQ(rows[10][name], "QUOTE “SMART”, COMMA");
  // The tip column gives Bravo in row 2 the 1st tip and Alpha in row 1 the 2nd, the same order as
  // the breakdown's places.
  EXPECT_EQ(rows[2][tip], "1st");
  EXPECT_EQ(rows[1][tip], "2nd");
}

TEST_F(Cli, ExitStatusesForHelpUnreadableFilesAndWrongUsage) {
  // resize_file makes large.html one byte over 16 MiB without writing its content, which is enough
  // to trip the size check.
  mkfifo((dir_ / "fifo").c_str(), 0600);
  std::ofstream(dir_ / "empty.html").close();
  std::ofstream(dir_ / "404.html") << "<html><head><title>404 Not Found</title></head>"
                                      "<body><h1>Not Found</h1></body></html>\n";
  std::ofstream(dir_ / "blank.html") << "<HTML><HEAD><TITLE></TITLE></HEAD><BODY></BODY></HTML>\r\n";
  const std::string empty = (dir_ / "empty.html").string();
  std::ofstream(dir_ / "large.html").close();
  fs::resize_file(dir_ / "large.html", 16u * 1024u * 1024u + 1u);
  const std::string race = fixture("race.html").string();
  // Help exits 0; a run where every page fails exits 1 (both missing pages included); some pages
  // failing while others print exits 3; wrong usage exits 2.
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usageOnStdout, usageError;  // the usage printed, or a usage error's line and where the usage is
    const char* errorNaming;
  } cases[] = {
      {{"--help"}, 0, true, false, nullptr},
      {{"race", "missing.html", "-h"}, 0, true, false, nullptr},
      {{"race", (dir_ / "missing.html").string()}, 1, false, false, "missing.html"},
      {{"meetings", dir_.string()}, 1, false, false, "placewise_cli_test_"},
      {{"race", "a.html", "b.html"}, 1, false, false, "b.html"},
      {{"race", race, "b.html"}, 3, false, false, "b.html"},
      {{"race", empty}, 1, false, false, "empty.html: not a race form page: no runners"},
      {{"race", (dir_ / "404.html").string()}, 1, false, false, "not a race form page: no runners"},
      {{"--csv", "race", (dir_ / "blank.html").string()}, 1, false, false, "not a race form page: no runners"},
      {{"race", "--document", (dir_ / "blank.html").string()}, 1, false, false, "not a race form page: no runners"},
      {{"--json", "race", empty, race}, 3, false, false, "empty.html: not a race form page"},
      {{"race", "/dev/zero"}, 1, false, false, "/dev/zero: not a regular file"},
      {{"race", "--document", "/dev/zero"}, 1, false, false, "/dev/zero: not a regular file"},
      {{"race", (dir_ / "fifo").string()}, 1, false, false, "fifo: not a regular file"},
      {{"meetings", (dir_ / "large.html").string()}, 1, false, false, "large.html: larger than 16 MiB"},
      {{"race", "--document", (dir_ / "large.html").string()}, 1, false, false, "larger than 16 MiB"},
      {{}, 2, false, true, nullptr},
      {{"race"}, 2, false, true, nullptr},
      {{"tips", "a.html"}, 2, false, true, nullptr},
      {{"race", "a.html", "--xml"}, 2, false, true, nullptr},
      {{"--json", "--csv", "race", race}, 2, false, true, nullptr},
      {{"--csv", "meetings", race}, 2, false, true, nullptr},
      {{"meetings", "--document", race}, 2, false, true, nullptr},
      {{"sheet", "--date", "2026-02-30"}, 2, false, true, "not a date"},
      {{"sheet", race, "--date", "2026-02-03"}, 2, false, true, nullptr},
      {{"sheet", race, "--jobs", "0"}, 2, false, true, nullptr},
      {{"--service", "ftp://forms.example", "meetings", race}, 2, false, true, "--service ftp://forms.example"},
      {{"--service", "http://", "sheet"}, 2, false, true, "not an http or https address"},
      {{"--service", "https://user:secret@", "sheet"}, 2, false, true, "--service https://***@:"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    const CliOutcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << what;
    // Usage text goes to standard output only for help, and then at its very start.
    EXPECT_EQ(outcome.out.find("usage: placewise-cli") == 0, c.usageOnStdout) << what;
    // A usage error is exactly two lines on standard error: the program-prefixed message, then the
    // pointer to --help.
    const bool usageError = outcome.err.starts_with("placewise-cli: ") && outcome.err.ends_with("\nsee placewise-cli --help\n") &&
                            std::count(outcome.err.begin(), outcome.err.end(), '\n') == 2;
    EXPECT_EQ(usageError, c.usageError) << what << outcome.err;
    // Where given, the named text must appear in standard error, such as the failing page's path
    // or the service address with its user part shown as ***.
    if (c.errorNaming) {
      EXPECT_NE(outcome.err.find(c.errorNaming), std::string::npos) << what << outcome.err;
    }
  }
}

// Output that cannot be written is a failure, said on standard error.
TEST_F(Cli, OutputToAFullDeviceFails) {
  const std::string race = fixture("race.html").string();
  // Each command runs through sh so its standard output can go to /dev/full, where every write
  // fails for lack of space; $0 in the script is PLACEWISE_CLI, passed after it.
  for (const std::string& command : {"race " + race, "--csv race " + race, "--json meetings " + fixture("meetings.html").string()}) {
    const CliOutcome outcome =
        placewise::testing::runProgram("/bin/sh", {"-c", "exec \"$0\" " + command + " >/dev/full", PLACEWISE_CLI}, dir_);
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_EQ(outcome.err, "placewise-cli: could not write the output: no space left on the device\n") << command;
  }
}

// The tipper with its standard output on a terminal (a pseudo-terminal in
// raw mode, so the bytes arrive as written) `columns` wide, 0 for one that
// does not say; standard error is left out.
CliOutcome runOnTerminal(const std::vector<std::string>& args, unsigned short columns = 0) {
  CliOutcome outcome;
  int terminal = -1, program = -1;
  termios raw{};
  cfmakeraw(&raw);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  // The pseudo-terminal is opened raw, so no newline becomes CRLF; a width of 0 stands for a
  // terminal that reports no width.
  if (openpty(&terminal, &program, nullptr, &raw, &size) != 0) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is the terminal; standard error goes to /dev/null, so out holds only what
  // was printed to the terminal.
  posix_spawn_file_actions_adddup2(&actions, program, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all = {PLACEWISE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = placewise::testing::pointersTo(all);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, PLACEWISE_CLI, &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the program's end, so once the child exits no one holds it open
  // and reading the other end ends with EIO instead of blocking.
  close(program);
  // Read until the program's end closes the terminal (EIO), or 30 s pass.
  char buffer[4096];
  // Each round waits up to 30 s for data; a timeout, a poll error, EIO or end of input stops the
  // loop.
  for (pollfd ready{terminal, POLLIN, 0}; started && poll(&ready, 1, 30'000) > 0;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  int status = 0;
  // status stays -1 unless the spawn succeeded and the child exited normally.
  if (started && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

// A person at a terminal gets aligned columns; a pipe or file gets the
// tab-separated tables byte for byte, as scripts expect; --table and --tsv
// force either.
TEST_F(Cli, TablesAlignedOnATerminalAndTabSeparatedElsewhere) {
  const std::string race = fixture("race.html").string();
  const std::string aligned =
      "#.     Form   Horse Name        Jockey       Weight  Barrier\n"
      "1      x3211  Alpha             J Smith      58      7\n"
      "2      1      Bravo             K Lee        54.5    2\n"
      "3             Charlie           M Brown      56      1\n"
      "4 scr  21     Delta             P Hall       57      3\n"
      "5      0x9    Echo              R Jones      9       5\n"
      "6 SCR  1      SAY \"WHEN\" \\ NOW  Zoë Côté     57      12\n"
      "7 scr  2      MAGIC             A\\~Jones Jr  50      14\n";
  const CliOutcome onTerminal = runOnTerminal({"race", race});
  EXPECT_EQ(onTerminal.status, 0);
  // Only the runners table at the start is compared here; the --table run below must match the
  // terminal's whole output.
  EXPECT_EQ(onTerminal.out.substr(0, aligned.size()), aligned) << onTerminal.out;
  EXPECT_EQ(run({"--table", "race", race}).out, onTerminal.out);
  // --tsv on a terminal still gives the tab-separated fixture byte for byte.
  EXPECT_EQ(runOnTerminal({"--tsv", "race", race}).out, fileText(fixture("race.tsv")));
  EXPECT_EQ(run({"--tsv", "race", race}).out, fileText(fixture("race.tsv")));
  // A second output form alongside --table is a usage error.
  EXPECT_EQ(run({"--table", "--json", "race", race}).status, 2);
  EXPECT_EQ(run({"--table", "--tsv", "race", race}).status, 2);
  // JSON on a terminal is printed compact, with no space after colons or commas.
  EXPECT_NE(runOnTerminal({"--json", "race", race}).out.find("{\"runners\":[[\"1\",\"x3211\""), std::string::npos);
}

// A name longer than a column may be is cut with an ellipsis on a terminal,
// and printed whole in the tab-separated form.
TEST_F(Cli, OverLongNamesCutWithAnEllipsisOnATerminal) {
  // Copies race.html with Bravo renamed; the 7-character ">Bravo<" is replaced whole, so the cells
  // around it are unchanged.
  std::string page = fileText(fixture("race.html"));
  const std::string longName = "THE HORSE WITH A NAME FAR LONGER THAN ANY COLUMN";
  page.replace(page.find(">Bravo<"), 7, ">" + longName + "<");
  const fs::path file = dir_ / "long_name.html";
  std::ofstream(file, std::ios::binary) << page;
  const std::string shown = runOnTerminal({"race", file.string()}).out;
  // The name is cut to its first 31 characters plus the ellipsis, then padded by two spaces before
  // the jockey column.
  EXPECT_NE(shown.find("\n2      1      THE HORSE WITH A NAME FAR LONGE…  K Lee"), std::string::npos) << shown;
  EXPECT_NE(run({"race", file.string()}).out.find("\t" + longName + "\t"), std::string::npos);
}

// On a terminal the tables fit its width, or $COLUMNS where it is set: the
// widest names are cut first; figures and the last column stay whole.
TEST_F(Cli, TablesFitTheTerminalsWidth) {
  const std::string race = fixture("race.html").string();
  // Counts the characters of each line, skipping UTF-8 continuation bytes (10xxxxxx), so accented
  // letters count once; a last line without a newline is not counted.
  const auto widestLine = [](const std::string& text) {
    std::size_t widest = 0, line = 0;
    for (const char c : text) {
      if (c == '\n') widest = std::max(widest, line), line = 0;
      else if ((c & 0xC0) != 0x80) ++line;
    }
    return widest;
  };
  struct Case {
    const char* name;
    CliOutcome outcome;
  } cases[] = {
      {"a terminal 48 columns wide", runOnTerminal({"race", race}, 48)},
      {"COLUMNS=48 into a pipe", run({"--table", "race", race}, {"COLUMNS=48"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.status, 0) << c.name;
    EXPECT_LE(widestLine(c.outcome.out), 48u) << c.name << "\n" << c.outcome.out;
    // At 48 columns the name and jockey columns shrink around Bravo and K Lee, while weight and
    // barrier keep their widths.
    EXPECT_NE(c.outcome.out.find("\n2      1      Bravo    K Lee     54.5    2\n"), std::string::npos)
        << c.name << "\n" << c.outcome.out;
  }
}

// Race addresses in the meetings tables come from --service, else from the
// user's placewise.conf, else from the compiled-in service; the file is read
// only by a command that needs a service address.
TEST_F(Cli, ServiceAddressFromTheOptionThenTheSettingsFileThenCompiledIn) {
  // A system-wide placewise.conf would change which address wins, so the test runs only without
  // one.
  if (fs::exists("/etc/xdg/placewise/placewise.conf")) GTEST_SKIP() << "the system's placewise.conf decides";
  const fs::path conf = dir_ / "config/placewise/placewise.conf";
  fs::create_directories(conf.parent_path());
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (dir_ / "config").string()};
  // The address used when neither an option nor a usable settings file gives one.
  const std::string compiledIn = placewise::config::kServiceBaseUrl;
  struct Case {
    const char* name;
    const char* option;  // nullptr: no --service
    const char* file;    // nullptr: no placewise.conf
    std::string base;
    bool fileReported;
  } cases[] = {
      {"--service before the file", "http://option.example:81//", "ServiceBaseUrl=http://file.example\n",
       "http://option.example:81", false},
      {"with --service a bad file is not read", "https://option.example", "ServiceBaseUrl=ftp://file.example\n",
       "https://option.example", false},
      {"the file; its site address is not the tipper's", nullptr,
       "[General]\nServiceBaseUrl=https://file.example:8443/\nSiteBaseUrl=no address\n", "https://file.example:8443",
       false},
      {"no file: compiled-in", nullptr, nullptr, compiledIn, false},
      {"bad file value: compiled-in, said once", nullptr, "ServiceBaseUrl=file:///etc/passwd\n", compiledIn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(conf);
    // Each case starts with no settings file and then writes its own.
    if (c.file) std::ofstream(conf) << c.file;
    std::vector<std::string> args;
    if (c.option) args = {"--service", c.option};
    args.insert(args.end(), {"meetings", fixture("meetings.html").string()});
    const CliOutcome outcome = run(args, environment);
    EXPECT_EQ(outcome.status, 0);
    // Race 121's address in the meetings table is the base plus a fixed path, so it shows which
    // address won.
    EXPECT_NE(outcome.out.find("\t" + c.base + "/cgi-bin/qmr/memdeliver.pl/121.htm?qmr3\n"), std::string::npos)
        << outcome.out;
    if (c.fileReported) {
      // A bad file value is said once, naming the file and the value, and the compiled-in address
      // is used instead.
      EXPECT_EQ(outcome.err, conf.string() +
                                 ": ServiceBaseUrl \"file:///etc/passwd\" is not an http or https address; using " +
                                 compiledIn + "\n");
    } else {
      EXPECT_EQ(outcome.err, "");
    }
  }
  // The last case leaves the bad file in place, so these commands saying nothing shows that a
  // command needing no service address does not read it.
  for (const std::vector<std::string>& needsNoService :
       {std::vector<std::string>{"race", fixture("race.html").string()},
        std::vector<std::string>{"--json", "meetings", fixture("meetings.html").string()}}) {
    const CliOutcome outcome = run(needsNoService, environment);
    EXPECT_EQ(outcome.status, 0) << needsNoService[0];
    EXPECT_EQ(outcome.err, "") << needsNoService[0];
  }
}

}  // namespace
