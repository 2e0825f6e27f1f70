// placewise-cli: tips for race form pages, the dates, meetings and races of
// a meeting selection page, and whole meeting sheets, without the window.
// A page is a saved file or an http or https address, fetched the way the
// window fetches it: a race page through the document object (parsed and
// serialised, as test.html holds it), a selection page as plain text stored
// line by line (as access.html holds it).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_dates.hpp"
#include "service/addresses.hpp"
#include "tools/cli_chances.hpp"
#include "tools/cli_commands.hpp"
#include "tools/cli_network.hpp"
#include "tools/cli_record.hpp"
#include "tools/cli_stdout.hpp"

namespace placewise {
namespace {

// Printed by run for -h or --help in place of the parser's generated help text, after which run
// returns 0.
constexpr const char* kUsage =
    "usage: placewise-cli [FORM] race [--breakdown] FILE|URL...\n"
    "       placewise-cli [FORM] race --document [--breakdown] FILE...\n"
    "       placewise-cli [--json|--table|--tsv] [--service BASE_URL] meetings FILE|URL\n"
    "       placewise-cli [FORM] [--service BASE_URL] sheet [FILE|URL] [--date YYYY-MM-DD]\n"
    "                     [--meeting CODE_OR_NAME] [--jobs N]\n"
    "       placewise-cli results import FILE.csv\n"
    "       placewise-cli [--service BASE_URL] results fetch [--date YYYY-MM-DD | --from YYYY-MM-DD --to YYYY-MM-DD]\n"
    "       placewise-cli [--json|--csv] record [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--meeting M]\n"
    "                     [--latest] [--four-places] [--races]\n"
    "       placewise-cli [--json|--csv] backtest [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--meeting M]\n"
    "                     [--weights W,F,B] [--four-places]\n"
    "       placewise-cli chances fit\n"
    "       placewise-cli [--json|--csv] chances report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--four-places]\n"
    "       placewise-cli [--json|--csv] value --chance P [--place-chance P] --price X\n"
    "                     [--place-price X | --fraction 1/4|1/5]\n"
    "       placewise-cli --help\n"
    "\n"
    "  race FILE...     list the runners of each race form page and its three tips\n"
    "  meetings FILE    list the dates, meetings and races of a meeting selection page,\n"
    "                   each race with the address of its form page\n"
    "  sheet [FILE]     load every race of the meetings of a selection page and list each\n"
    "                   race's tips, or why it has none; without FILE the selection page\n"
    "                   of --date is fetched from the service\n"
    "  FILE             a saved page: a regular file of at most 16 MiB\n"
    "  URL              an http or https address: the page is fetched as the program fetches it\n"
    "  --document       read each FILE, a page saved from a browser, through the program's\n"
    "                   HTML document (parsed and written back) before scanning it\n"
    "  --breakdown      add the figures every runner's rating is made of\n"
    "  --record         keep each race read, with its tips, in the record\n"
    "  results import   add the results of recorded races from a CSV file (one\n"
    "                   transaction: a bad row is named and nothing is kept)\n"
    "  results fetch    fetch from the service's results pages the results of the recorded\n"
    "                   races of --date (or --from to --to; default: all) that have none\n"
    "  record           the record's report: how often each tip placed, against chance,\n"
    "                   and level-stake each-way profit; --races lists the races\n"
    "  backtest         the same report with every race that has a result re-rated from\n"
    "                   its kept runners under --weights (weight, form, barrier in\n"
    "                   percent, 0 to 1000 each; default 100,100,100)\n"
    "  chances fit      fit every runner's chance to win on the recorded races with results\n"
    "                   and keep the fit in the record (needs 300 races with results)\n"
    "  chances report   the chances judged on races they never saw: log loss and pseudo-R2\n"
    "                   of chance, the design rating and the full model, and calibration\n"
    "  value            the edge of a bet at a bookmaker's decimal price for a chance, win,\n"
    "                   place and each way, with a quarter-Kelly stake (capped at 5 %)\n"
    "  --from, --to     the first and last race day reported (default: all)\n"
    "  --latest         report the tips as last shown instead of as first shown\n"
    "  --four-places    pay four places in fields of 16 or more\n"
    "  --date           the date whose selection page is fetched (default: today); for\n"
    "                   results fetch, the race day whose results are fetched\n"
    "  --meeting        only the meeting with this link code (m12 or 12) or name\n"
    "  --jobs N         race pages loaded at once, 1 to 8 (default 4)\n"
    "  --service        the form-guide service race addresses are made from, an http or\n"
    "                   https address with a host; default: the selection page address's\n"
    "                   own, else ServiceBaseUrl in placewise.conf, else the compiled-in one\n"
    "  --json           print JSON: one object, for race one per page and line\n"
    "  --csv            print CSV (RFC 4180): one row per runner with its rating figures\n"
    "  --table          print tables in aligned columns, over-long names cut with an\n"
    "                   ellipsis (the default when standard output is a terminal)\n"
    "  --tsv            print tables tab-separated (the default otherwise)\n"
    "  FORM             one of --json, --csv, --table and --tsv\n"
    "\n"
    "Fetches give up after 10 s without a connection or 30 s in all, and refuse\n"
    "answers over 16 MiB.\n"
    "The record is RecordFile in placewise.conf, else\n"
    "$XDG_DATA_HOME/placewise/record.sqlite (~/.local/share/placewise/record.sqlite);\n"
    "Record=false there stops --record from recording.\n"
    "placewise.conf is read from $XDG_CONFIG_HOME/placewise/ (~/.config/placewise/),\n"
    "then from /etc/xdg/placewise/, when a command needs the service's address.\n"
    "Exit status: 0 done, 1 the page cannot be read or fetched, 2 wrong usage,\n"
    "3 some pages or races could not be read (each said on standard error).\n";

// The fault in a line, and where the usage is: the usage itself would bury it.
int usageError(const std::string& what) {
  // The parser's message names the one faulty word or option; status 2 is the wrong-usage status
  // kUsage lists.
  std::cerr << "placewise-cli: " << what << "\nsee placewise-cli --help\n";
  return 2;
}

// Whether a race command reads a page through the document: a page by
// address, or one saved from a browser.
bool readsDocuments(const RaceCommand& race) {
  // A race command with no --document and only saved files reads no documents, so run then starts
  // no network for it.
  return race.document || std::any_of(race.sources.begin(), race.sources.end(),
                                      [](const std::string& source) { return isWebAddress(source); });
}

// The names of `app`'s commands, at any depth: the parser, falling
// through, takes such a word as that command rather than a source.
void addCommandNames(const CLI::App& app, std::vector<std::string>& names) {
  // An empty filter returns every direct command; recursing also collects import and fetch under
  // results, and fit and report under chances.
  for (const CLI::App* command : app.get_subcommands({})) {
    names.push_back(command->get_name());
    addCommandNames(*command, names);
  }
}

// Whether `word` is an option of `app` that takes the argument after it.
bool takesValue(const CLI::App& app, std::string_view word) {
  // Flags expect no value, so their minimum is 0; a word that names no option of app yields null
  // and counts as taking none.
  const CLI::Option* option = app.get_option_no_throw(std::string(word));
  return option && option->get_expected_min() > 0;
}

// An argument the race command takes as a source wherever it stands after
// the command: not an option, not a command's name.
bool isPlainSource(const std::vector<std::string>& commandNames, std::string_view arg) {
  // An empty argument is not taken as a source, nor is anything starting with '-', so a lone '-'
  // never joins the run.
  return !arg.empty() && arg[0] != '-' && std::find(commandNames.begin(), commandNames.end(), arg) == commandNames.end();
}

// Where the race command's last run of plain sources starts, from its second
// source on; `argc` when there is no such run. The parser copies each
// argument several times over, which for thousands of saved pages costs
// more than reading a good part of them, so these are added to the sources
// after parsing: the parser still sees the run's first source, and the
// sources end in the order given. The command is the first argument that is
// neither an option nor an option's value, as the parser finds it.
int raceSourcesAfterParse(const CLI::App& app, const CLI::App& race, int argc, char** argv) {
  // Walks the leading options: one that takes a value skips its value too, so in --service U race
  // a b the command is found at index 3; -- ends the walk.
  int command = 1;
  while (command < argc && argv[command][0] == '-' && std::string_view(argv[command]) != "--")
    command += takesValue(app, argv[command]) ? 2 : 1;
  // No race command among the leading words (another command, or none) leaves every argument to
  // the parser.
  if (command >= argc || std::string_view(argv[command]) != "race") return argc;
  std::vector<std::string> commandNames;
  addCommandNames(app, commandNames);
  // Walks back from the end while the words are plain sources; for --json race a b c, with argc 6,
  // first ends at 3, the index of a.
  int first = argc;
  while (first - 1 > command && isPlainSource(commandNames, argv[first - 1])) --first;
  // A plain word right after an option that takes a value is that option's value, not a source: in
  // race --service U a b the run found is U a b, and first moves past U to a. Both app and race
  // are asked, since app's options are accepted after the command too.
  if (takesValue(app, argv[first - 1]) || takesValue(race, argv[first - 1])) ++first;
  // The run's first source stays with the parser, which requires SOURCE; in the --json race a b c
  // example this returns 4, so the parser sees a and b and c are added later. With race a alone,
  // argc is 3 and 3 is returned, so nothing is added.
  return std::min(first + 1, argc);
}

// Declares every command and option on one parser, parses, then dispatches to the first command
// found parsed; each command's options write into locals that the run functions receive.
int run(int argc, char** argv) {
  CLI::App app;
  app.set_help_flag("-h,--help");
  // Exactly one top-level command is required, and fallthrough lets the top-level options, such as
  // --json or --service, also stand after the command's name.
  app.require_subcommand(1);
  app.fallthrough();
  bool json = false, csv = false, table = false, tsv = false;
  ServiceChoice service;
  RaceCommand race;
  std::string meetingsSource;
  SheetCommand sheet;
  // Each form flag excludes the other three, so naming two of them is a parse error and exit
  // status 2.
  CLI::Option* forms[] = {app.add_flag("--json", json), app.add_flag("--csv", csv), app.add_flag("--table", table),
                          app.add_flag("--tsv", tsv)};
  for (CLI::Option* form : forms)
    for (CLI::Option* other : forms)
      if (other != form) form->excludes(other);
  app.add_option("--service", service.option);
  CLI::App* raceCommand = app.add_subcommand("race");
  raceCommand->add_flag("--document", race.document);
  raceCommand->add_flag("--breakdown", race.breakdown);
  // Required, so at least one race source must reach the parser; this is why raceSourcesAfterParse
  // leaves the first source of its run in place.
  raceCommand->add_option("SOURCE", race.sources)->required();
  CLI::App* meetingsCommand = app.add_subcommand("meetings");
  meetingsCommand->add_option("SOURCE", meetingsSource)->required();
  CLI::App* sheetCommand = app.add_subcommand("sheet");
  CLI::Option* sheetSource = sheetCommand->add_option("SOURCE", sheet.source);
  // An empty string passes the check; any other string is the parser's error message.
  const auto dateCheck = [](const std::string& text) {
    return isCalendarDate(text) ? "" : "not a date YYYY-MM-DD: " + text;
  };
  // A sheet comes either from a given page or from the selection page fetched for --date, never
  // both.
  sheetCommand->add_option("--date", sheet.date)->check(dateCheck)->excludes(sheetSource);
  sheetCommand->add_option("--meeting", sheet.meeting);
  // Outside 1 to 8 the parser refuses --jobs.
  sheetCommand->add_option("--jobs", sheet.jobs)->check(CLI::Range(1, 8));
  raceCommand->add_flag("--record", race.record);
  sheetCommand->add_flag("--record", sheet.record);
  CLI::App* resultsCommand = app.add_subcommand("results");
  resultsCommand->require_subcommand(1);
  CLI::App* importCommand = resultsCommand->add_subcommand("import");
  std::string resultsFile;
  importCommand->add_option("FILE", resultsFile)->required();
  CLI::App* fetchCommand = resultsCommand->add_subcommand("fetch");
  RecordFilter fetchFilter;
  std::optional<std::string> fetchDate;
  // A single --date excludes --from and --to; it is turned into both bounds after parsing.
  CLI::Option* fetchDay = fetchCommand->add_option("--date", fetchDate)->check(dateCheck);
  fetchCommand->add_option("--from", fetchFilter.from)->check(dateCheck)->excludes(fetchDay);
  fetchCommand->add_option("--to", fetchFilter.to)->check(dateCheck)->excludes(fetchDay);
  RecordCommand record;
  CLI::App* recordCommand = app.add_subcommand("record");
  CLI::App* backtestCommand = app.add_subcommand("backtest");
  // record and backtest fill one RecordCommand; only one of them is ever parsed, as exactly one
  // top-level command is required.
  for (CLI::App* command : {recordCommand, backtestCommand}) {
    command->add_option("--from", record.filter.from)->check(dateCheck);
    command->add_option("--to", record.filter.to)->check(dateCheck);
    command->add_option("--meeting", record.filter.meeting);
    command->add_flag("--four-places", record.fourPlaces);
  }
  recordCommand->add_flag("--races", record.races);
  recordCommand->add_flag("--latest", record.latestTips);
  // A --weights value that ratingWeightsFrom rejects is refused at parse time, quoting the text
  // given.
  backtestCommand->add_option("--weights", record.weights)->check([](const std::string& text) {
    return ratingWeightsFrom(text) ? "" : "not three weights W,F,B from 0 to 1000: " + text;
  });
  ChancesCommand chances;
  CLI::App* chancesCommand = app.add_subcommand("chances");
  chancesCommand->require_subcommand(1);
  CLI::App* chancesFit = chancesCommand->add_subcommand("fit");
  CLI::App* chancesReport = chancesCommand->add_subcommand("report");
  chancesReport->add_option("--from", chances.filter.from)->check(dateCheck);
  chancesReport->add_option("--to", chances.filter.to)->check(dateCheck);
  chancesReport->add_flag("--four-places", chances.fourPlaces);
  ValueCommand value;
  CLI::App* valueCommand = app.add_subcommand("value");
  valueCommand->add_option("--chance", value.chance)->required();
  valueCommand->add_option("--place-chance", value.placeChance);
  valueCommand->add_option("--price", value.price)->required();
  CLI::Option* placePrice = valueCommand->add_option("--place-price", value.placePrice);
  // --fraction and --place-price are exclusive, and the fraction must be one eachWayFraction
  // accepts.
  valueCommand->add_option("--fraction", value.fraction)->excludes(placePrice)->check([](const std::string& text) {
    return eachWayFraction(text) ? "" : "not an each-way fraction 1/4 or 1/5: " + text;
  });
  // Worked out from the raw arguments before parsing, since the parser is only given the arguments
  // up to it.
  const int parsedArgs = raceSourcesAfterParse(app, *raceCommand, argc, argv);
  try {
    app.parse(parsedArgs, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << kUsage;
    return 0;
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  // The held-back sources are appended after the ones the parser stored, so race.sources keeps the
  // order of the command line.
  if (raceCommand->parsed()) race.sources.insert(race.sources.end(), argv + parsedArgs, argv + argc);
  // The network is started ahead only for race commands that read documents, and for sheet, which
  // loads every race of its meetings; race passes whether more than one source is given.
  if (raceCommand->parsed() && readsDocuments(race)) startCliNetworkAhead(race.sources.size() > 1);
  if (sheetCommand->parsed()) startCliNetworkAhead(true);
  // --service is checked after parsing: serviceBaseUrlFrom yields no value for an address it
  // rejects, and the error quotes the address as addressForDisplay renders it.
  if (service.option) {
    const std::string given = *service.option;
    service.option = cliNetwork().serviceBaseUrlFrom(given);
    if (!service.option)
      return usageError("--service " + cliNetwork().addressForDisplay(given) +
                        ": not an http or https address with a host");
  }
  // A named form wins; with none, a terminal on standard output gets aligned tables and anything
  // else tab-separated ones.
  const OutputForm form = json  ? OutputForm::Json
                          : csv ? OutputForm::Csv
                          : table || (!tsv && isatty(STDOUT_FILENO)) ? OutputForm::AlignedTables
                                                                     : OutputForm::Tables;
  if (raceCommand->parsed()) return runRace(race, form);
  // results is parsed along with whichever of its commands was given, so fetch is tested before it
  // and the results branch that follows is import.
  if (fetchCommand->parsed()) {
    if (fetchDate) fetchFilter.from = fetchFilter.to = fetchDate;
    return runResultsFetch(fetchFilter, service.baseFor({}));
  }
  if (resultsCommand->parsed()) return runResultsImport(resultsFile);
  if (recordCommand->parsed()) return runRecordReport(record, form);
  if (backtestCommand->parsed()) return runBacktest(record, form);
  if (chancesFit->parsed()) return runChancesFit();
  if (chancesReport->parsed()) return runChancesReport(chances, form);
  if (valueCommand->parsed()) return runValue(value, form);
  // --csv is refused only for meetings; every command tested above has returned already, and sheet
  // below accepts it.
  if (form == OutputForm::Csv && meetingsCommand->parsed())
    return usageError("--csv is for race, sheet, record and backtest");
  if (meetingsCommand->parsed()) return runMeetings(meetingsSource, service, form);
  // With exactly one top-level command required, the only one left here is sheet.
  return runSheet(sheet, service, form);
}

}  // namespace
}  // namespace placewise

namespace {

// An exception escaping run becomes exit status 1 with its message on standard error; running out
// of memory is said in plain words.
int statusOfRun(int argc, char** argv) {
  try {
    return placewise::run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "placewise-cli: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "placewise-cli: " << e.what() << '\n';
  }
  return 1;
}

// Output that did not all reach its file (a full disk, /dev/full) is a
// failure of the whole run, said once.
int statusAfterOutput(int status, placewise::StandardOutput& out) {
  // finish writes whatever run left buffered before its first write error is read, so a failure in
  // the last bytes still counts.
  const int reason = out.finish();
  if (reason == 0) return status;
  std::cerr << "placewise-cli: could not write the output: "
            << (reason == ENOSPC ? "no space left on the device" : std::strerror(reason)) << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Constructed before run, so everything run writes to std::cout goes through this buffer and is
  // checked by statusAfterOutput.
  placewise::StandardOutput out;
  const int status = statusAfterOutput(statusOfRun(argc, argv), out);
  // Once the network was loaded the program ends through _Exit, which runs no destructors, static
  // ones included, and flushes no streams: std::cerr is flushed by hand, and out was already
  // drained by finish.
  if (!placewise::cliNetworkLoaded()) return status;
  std::cerr.flush();
  std::_Exit(status);
}
