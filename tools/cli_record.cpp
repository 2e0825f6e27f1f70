// The record file is opened only when a command needs it, and a failure to
// record costs nothing but one line on standard error.
#include "tools/cli_record.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "record/record_dates.hpp"
#include "record/record_numbers.hpp"
#include "record/results_csv.hpp"
#include "record/results_fetch.hpp"
#include "service/addresses.hpp"
#include "service/regular_file.hpp"
#include "service/settings.hpp"
#include "tips/table_cells.hpp"
#include "tools/cli_files.hpp"
#include "tools/cli_network.hpp"
#include "tools/cli_record_output.hpp"

namespace placewise {
namespace {

// Upper bound for each rating weight. It keeps the value within the std::int16_t that
// RatingWeights is built from.
constexpr int kLargestWeight = 1000;

// Every message of this file goes to standard error with the program's name in front.
void say(const std::string& what) { std::cerr << "placewise-cli: " << what << '\n'; }

// Reads placewise.conf's files again on each call. Problems in them are written to standard error.
RecordSettings recordSettings() { return readRecordSettings(settingsFiles(), std::cerr); }

// RecordFile from the settings, else the default path.
std::filesystem::path recordFile(const RecordSettings& settings) {
  return settings.file.value_or(defaultRecordFile());
}

// The meeting link a race form address was made from: ".../123.htm" of
// race 3 gives "m12"; nothing when the address is not of that form.
std::optional<Text> meetingLinkIn(const std::string& address, int raceNo) {
  const std::size_t slash = address.rfind('/');
  const std::size_t dot = address.find(".htm", slash);
  const std::string number = std::to_string(raceNo);
  // The file name must be strictly longer than the race number, so that a meeting part is left.
  // "3.htm" of race 3 gives nothing, as does an address with no slash or no ".htm" after it.
  if (slash == std::string::npos || dot == std::string::npos || dot - slash - 1 <= number.size()) return std::nullopt;
  const std::string name = address.substr(slash + 1, dot - slash - 1);
  // The name must end in the race's digits: "124.htm" of race 3 gives nothing.
  if (!name.ends_with(number)) return std::nullopt;
  return u"m" + fromUtf8(name.substr(0, name.size() - number.size()));
}

// Calendar time from std::time as a whole number, stamped on each recorded race as readAt.
std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Any source containing "://" is taken as an address; anything else as a file path.
bool isAddress(const std::string& source) { return source.find("://") != std::string::npos; }

}  // namespace

CliRecorder::CliRecorder(bool wanted) : wanted_(wanted) {}

CliRecorder::~CliRecorder() = default;

// Opens the record lazily on first need and reuses it after. Once failed_ is set, every later call
// returns null, so a failure is said only once. Record=false sets failed_ for that reason. Callers
// wrap the call in a RecordError catch.
RecordStore* CliRecorder::store() {
  if (!wanted_ || failed_) return nullptr;
  if (store_) return &*store_;
  const RecordSettings settings = recordSettings();
  if (!settings.enabled) {
    say("not recorded: recording is off (Record=false in placewise.conf)");
    failed_ = true;
    return nullptr;
  }
  store_.emplace(recordFile(settings));
  return &*store_;
}

// A RecordError sets failed_, which makes store() return null for every later race.
void CliRecorder::record(const ShownRace& race) {
  try {
    if (RecordStore* s = store()) s->recordRace(race);
  } catch (const RecordError& e) {
    say(std::string("not recorded: ") + e.what());
    failed_ = true;
  }
}

// A report with no runners is never recorded, so its page text need not be made.
bool CliRecorder::wants(const RaceReport& report) const { return wanted_ && !failed_ && !report.runners.empty(); }

// Why a race page cannot say which race it is; empty when it can.
std::string identityProblem(const ShownRace& race) {
  // Checked in this order, and only the first missing item is named.
  if (race.date.empty()) return "its page gives no race day";
  if (race.raceNo < 1) return "its page gives no race number";
  if (race.meetingLink.empty()) return "its page gives no meeting";
  return {};
}

// The meeting's link: from the address the page was fetched from, else the
// link the record knows for a meeting of that name on that day, else the
// meeting's name stands for it.
Text meetingLinkOf(const std::string& source, const ShownRace& race, RecordStore* store) {
  // The fetched address is tried only when the source was one. race.address there is the address
  // with its password hidden, and its path is what is parsed.
  if (isAddress(source))
    if (std::optional<Text> link = meetingLinkIn(race.address, race.raceNo)) return *link;
  if (store)
    if (std::optional<std::string> link = store->linkOfMeeting(race.date, toUtf8(race.meetingName)))
      return fromUtf8(*link);
  return race.meetingName;
}

void CliRecorder::recordRacePage(const std::string& source, const Text& pageText, const RaceReport& report,
                                 const RaceHeader& header) {
  // Checked first, so nothing is built for a race that will not be recorded.
  if (!wants(report)) return;
  ShownRace race;
  // An unreadable day leaves the date empty, which identityProblem then reports.
  race.date = dateInWords(header.cell2).value_or("");
  race.meetingName = trimSpaces(header.cell1);
  race.raceNo = header.cell3;
  // A file source is stored as an absolute path, so the record names it whatever the working
  // directory was.
  race.address = isAddress(source) ? cliNetwork().addressForDisplay(source) : std::filesystem::absolute(source).string();
  race.time = trimSpaces(header.cell4);
  // The track name is the upper-cased meeting name.
  race.trackName = upperCase(race.meetingName);
  race.length = trimSpaces(header.cell6);
  race.readAt = now();
  race.pageText = pageText;
  race.report = report;
  try {
    // The store is opened only here, after the race is built. meetingLinkOf needs it to look up a
    // known link.
    RecordStore* recordStore = store();
    if (!recordStore) return;
    race.meetingLink = meetingLinkOf(source, race, recordStore);
    // A race that cannot be identified is skipped and said, but failed_ stays clear, so later
    // races are still tried.
    if (const std::string problem = identityProblem(race); !problem.empty()) {
      say("not recorded: " + tableCell(fromUtf8(race.address)) + ": " + problem);
      return;
    }
    recordStore->recordRace(race);
  } catch (const RecordError& e) {
    say(std::string("not recorded: ") + e.what());
    failed_ = true;
  }
}

void CliRecorder::recordSheet(const MeetingSheet& sheet) {
  // Recording is checked here only via wanted_. A failure is caught later, as record() goes
  // through store().
  if (!wanted_) return;
  const std::optional<std::string> date = isoDate(toUtf8(trimSpacesView(sheet.date)));
  // Without a date nothing of the sheet is recorded. failed_ is not set, so a later call can still
  // record.
  if (!date) {
    say("not recorded: the meeting selection page gives no date");
    return;
  }
  for (const SheetMeeting& meeting : sheet.meetings) {
    for (const SheetRace& sheetRace : meeting.races) {
      // A race whose page gave no runners is skipped.
      if (sheetRace.report.runners.empty()) continue;
      // The race number is the leading number of the listing's race text.
      ShownRace race{*date,         meeting.link, meeting.name, leadingNumber(sheetRace.listing.raceNo),
                     sheetRace.listing.time, sheetRace.listing.trackName, sheetRace.listing.length,
                     cliNetwork().addressForDisplay(sheetRace.address), now(), sheetRace.pageText,
                     sheetRace.report};
      record(race);
    }
  }
}

std::optional<RatingWeights> ratingWeightsFrom(const std::string& text) {
  // Spaces are rejected before commas become spaces. Otherwise "100 100 100" or "100, 100,100"
  // would read as three numbers.
  if (text.find(' ') != std::string::npos) return std::nullopt;
  std::string words = text;
  std::replace(words.begin(), words.end(), ',', ' ');
  const std::optional<std::vector<int>> numbers = numbersIn<int>(words);
  // Both checks are needed: "100,,100,100" yields three numbers once commas are spaces, but has
  // three commas and is refused.
  if (!numbers || numbers->size() != 3 || std::count(text.begin(), text.end(), ',') != 2) return std::nullopt;
  // Each weight must lie in 0..1000: "100,1001,5" is refused.
  for (int n : *numbers)
    if (n < 0 || n > kLargestWeight) return std::nullopt;
  const auto w = [&](std::size_t k) { return static_cast<std::int16_t>((*numbers)[k]); };
  return RatingWeights{w(0), w(1), w(2)};
}

int runResultsImport(const std::string& file) {
  try {
    // The CSV is read through a stream limited to kLargestResultsFile bytes. checkOpened is given
    // the file, its opening and that limit.
    RegularFileStream csv(file.c_str(), kLargestResultsFile);
    checkOpened(file, csv.opening(), kLargestResultsFile);
    RecordStore store(recordFile(recordSettings()));
    const ImportSummary summary =
        store.importResults([&csv](char* into, std::size_t room) { return csv.read(into, room); });
    std::cout << importSummaryLine(summary) << '\n';
    // Exit status 0 needs a successful flush. A closed or full standard output gives 1.
    return std::cout.flush() ? 0 : 1;
  } catch (const ResultsImportError& e) {
    // An import error's message says the whole file was left out. Any other runtime_error is said
    // as it is.
    say(file + ": " + e.what() + "; nothing of the file was imported");
  } catch (const std::runtime_error& e) {
    say(e.what());
  }
  return 1;
}

int runResultsFetch(const RecordFilter& filter, const std::string& serviceBaseUrl) {
  const CliNetwork& network = cliNetwork();
  const std::string resultsPath = network.configuredResultsPath();
  // Checked before the record is opened, so nothing is touched when the service has no results
  // pages.
  if (resultsPath.empty()) {
    say("the service publishes no results pages (ResultsPath is empty); import results from a CSV file instead");
    return 1;
  }
  // Builds each race's results address from the base URL, results path, meeting link and race
  // number. A page that fails to load gives nothing rather than its error text.
  const auto pageOf = [&](const RaceWithoutResult& race) -> std::optional<Text> {
    const std::string address =
        raceResultsAddress(serviceBaseUrl, resultsPath, race.meetingLink, ascii(std::to_string(race.raceNo)));
    PageText page = network.resultsPage(address);
    if (page.error.empty()) return std::move(page.text);
    return std::nullopt;
  };
  try {
    RecordStore store(recordFile(recordSettings()));
    const FetchSummary summary = fetchResults(store, filter, pageOf);
    std::cout << fetchSummaryLine(summary) << '\n';
    return std::cout.flush() ? 0 : 1;
  } catch (const RecordError& e) {
    say(e.what());
  }
  return 1;
}

// Names each race the report left out because it cannot be read; the exit
// status then says that some races could not be read.
int sayUnreadable(const RecordReport& report) {
  for (const UnreadableRace& race : report.unreadable) say(unreadableRaceText(race));
  if (!std::cout.flush()) return 1;
  return report.unreadable.empty() ? 0 : 3;
}

int runRecordReport(const RecordCommand& command, OutputForm form) {
  try {
    // Opened for reading only. Reports never write the record.
    RecordStore store(recordFile(recordSettings()), RecordAccess::Read);
    ReportOptions options{command.filter, {command.fourPlaces}, command.latestTips};
    // With --races, each race's line is printed instead of the summary report, and the unreadable
    // check is not made.
    if (command.races) {
      std::cout << racesOutput(store.raceLines(command.filter, command.latestTips), options, form);
      return std::cout.flush() ? 0 : 1;
    }
    const RecordReport report = store.report(options);
    std::cout << reportOutput(report, form);
    return sayUnreadable(report);
  } catch (const RecordError& e) {
    say(e.what());
  }
  return 1;
}

int runBacktest(const RecordCommand& command, OutputForm form) {
  // Without --weights the weights are 100,100,100. A malformed value gives exit status 2, with
  // nothing said here.
  const std::optional<RatingWeights> weights = ratingWeightsFrom(command.weights.value_or("100,100,100"));
  if (!weights) return 2;
  try {
    RecordStore store(recordFile(recordSettings()), RecordAccess::Read);
    // Backtest always uses the tips as first shown, whatever --latest-tips says.
    ReportOptions options{command.filter, {command.fourPlaces}, false};
    const RecordReport report = store.backtest(options, *weights);
    std::cout << reportOutput(report, form, *weights);
    return sayUnreadable(report);
  } catch (const RecordError& e) {
    say(e.what());
  }
  return 1;
}

}  // namespace placewise
