// placewise-cli: tips for race form pages, the dates, meetings and races of
// a meeting selection page, and whole meeting sheets, without the window.
// A page is a saved file or an http or https address, fetched the way the
// window fetches it: a race page through the document object (parsed and
// serialised, as test.html holds it), a selection page as plain text stored
// line by line (as access.html holds it).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "tools/cli_commands.hpp"
#include "tools/cli_network.hpp"

namespace placewise {
namespace {

constexpr const char* kUsage =
    "usage: placewise-cli [FORM] race [--breakdown] FILE|URL...\n"
    "       placewise-cli [FORM] race --document [--breakdown] FILE...\n"
    "       placewise-cli [--json|--table|--tsv] [--service BASE_URL] meetings FILE|URL\n"
    "       placewise-cli [FORM] [--service BASE_URL] sheet [FILE|URL] [--date YYYY-MM-DD]\n"
    "                     [--meeting CODE_OR_NAME] [--jobs N]\n"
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
    "  --date           the date whose selection page is fetched (default: today)\n"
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
    "placewise.conf is read from $XDG_CONFIG_HOME/placewise/ (~/.config/placewise/),\n"
    "then from /etc/xdg/placewise/, when a command needs the service's address.\n"
    "Exit status: 0 done, 1 the page cannot be read or fetched, 2 wrong usage,\n"
    "3 some pages or races could not be read (each said on standard error).\n";

int usageError(const std::string& what) {
  std::cerr << kUsage << "\nplacewise-cli: " << what << '\n';
  return 2;
}

int run(int argc, char** argv) {
  CLI::App app;
  app.set_help_flag("-h,--help");
  app.require_subcommand(1);
  app.fallthrough();
  bool json = false, csv = false, table = false, tsv = false;
  ServiceChoice service;
  RaceCommand race;
  std::string meetingsSource;
  SheetCommand sheet;
  CLI::Option* forms[] = {app.add_flag("--json", json), app.add_flag("--csv", csv), app.add_flag("--table", table),
                          app.add_flag("--tsv", tsv)};
  for (CLI::Option* form : forms)
    for (CLI::Option* other : forms)
      if (other != form) form->excludes(other);
  app.add_option("--service", service.option);
  CLI::App* raceCommand = app.add_subcommand("race");
  raceCommand->add_flag("--document", race.document);
  raceCommand->add_flag("--breakdown", race.breakdown);
  raceCommand->add_option("SOURCE", race.sources)->required();
  CLI::App* meetingsCommand = app.add_subcommand("meetings");
  meetingsCommand->add_option("SOURCE", meetingsSource)->required();
  CLI::App* sheetCommand = app.add_subcommand("sheet");
  CLI::Option* sheetSource = sheetCommand->add_option("SOURCE", sheet.source);
  sheetCommand->add_option("--date", sheet.date)
      ->check([](const std::string& text) { return isCalendarDate(text) ? "" : "not a date YYYY-MM-DD: " + text; })
      ->excludes(sheetSource);
  sheetCommand->add_option("--meeting", sheet.meeting);
  sheetCommand->add_option("--jobs", sheet.jobs)->check(CLI::Range(1, 8));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << kUsage;
    return 0;
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  if (service.option) {
    const std::string given = *service.option;
    service.option = cliNetwork().serviceBaseUrlFrom(given);
    if (!service.option)
      return usageError("--service " + cliNetwork().addressForDisplay(given) +
                        ": not an http or https address with a host");
  }
  const OutputForm form = json  ? OutputForm::Json
                          : csv ? OutputForm::Csv
                          : table || (!tsv && isatty(STDOUT_FILENO)) ? OutputForm::AlignedTables
                                                                     : OutputForm::Tables;
  if (raceCommand->parsed()) return runRace(race, form);
  if (form == OutputForm::Csv && meetingsCommand->parsed()) return usageError("--csv is for race and sheet");
  if (meetingsCommand->parsed()) return runMeetings(meetingsSource, service, form);
  return runSheet(sheet, service, form);
}

}  // namespace
}  // namespace placewise

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  const int status = statusOfRun(argc, argv);
  if (!placewise::cliNetworkLoaded()) return status;
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(std::cout ? status : 1);
}
