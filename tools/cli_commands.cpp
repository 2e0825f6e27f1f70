// Pages come from files (read here, through the code page) or from
// addresses (through the network module, loaded only then).
#include "tools/cli_commands.hpp"

#include <chrono>
#include <ctime>
#include <iostream>
#include <optional>
#include <string_view>

#include "service/addresses.hpp"
#include "service/transfer.hpp"
#include "tips/table_cells.hpp"
#include "tools/cli_files.hpp"
#include "tools/cli_network.hpp"
#include "tools/cli_output.hpp"
#include "tools/cli_record.hpp"

namespace placewise {
namespace {

constexpr std::string_view kSelectionPath = "/cgi-bin/qmr/access.pl";

bool isWebAddress(const std::string& source) {
  const std::size_t colon = source.find("://");
  if (colon == std::string::npos) return false;
  const Text scheme = lowerCase(fromUtf8(source.substr(0, colon)));
  return scheme == u"http" || scheme == u"https";
}

std::size_t pageSizeLimit() { return TransferLimits{}.maxBodyBytes; }

void sayFailure(const std::string& what) { std::cerr << "placewise-cli: " << what << '\n'; }

// A saved page read through the code page as the window reads its working
// files, a saved browser page through the document, or an address fetched.
PageText racePageText(const std::string& source, bool document) {
  try {
    if (isWebAddress(source)) return cliNetwork().racePage(source);
    std::string bytes = readPageFile(source, pageSizeLimit());
    if (document) return cliNetwork().documentPage(bytes);
    return {fromAnsi(bytes), {}};
  } catch (const std::runtime_error& e) {
    return {{}, e.what()};
  }
}

PageText selectionPageText(const std::string& source) {
  try {
    if (isWebAddress(source)) return cliNetwork().selectionPage(source);
    return {fromAnsi(readPageFile(source, pageSizeLimit())), {}};
  } catch (const std::runtime_error& e) {
    return {{}, e.what()};
  }
}

// The race pages of one call read one after another: saved pages through
// one reader that keeps its buffers between them, the others (addresses,
// browser pages) each through the document. A page that cannot be read is
// said on standard error.
class RaceReports {
 public:
  explicit RaceReports(bool document) : document_(document) {}

  std::optional<RaceReport> read(const std::string& source) {
    try {
      if (!document_ && !isWebAddress(source)) {
        readPageFile(source, pageSizeLimit(), bytes_);
        usedReader_ = true;
        return reader_.read(bytes_);
      }
    } catch (const std::runtime_error& e) {
      sayFailure(e.what());
      return std::nullopt;
    }
    PageText page = racePageText(source, document_);
    if (!page.error.empty()) {
      sayFailure(page.error);
      return std::nullopt;
    }
    usedReader_ = false;
    fetched_ = std::move(page.text);
    return raceReport(fetched_, fetchedHeader_);
  }

  // The last page read, as text (a saved page decoded only now), and the
  // cells of its race header table.
  Text text() const { return usedReader_ ? fromAnsi(bytes_) : fetched_; }
  const RaceHeader& header() const { return usedReader_ ? reader_.header() : fetchedHeader_; }

 private:
  bool document_;
  bool usedReader_ = false;
  std::string bytes_;
  RacePageReader reader_;
  Text fetched_;
  RaceHeader fetchedHeader_;
};

// A page's CSV rows as it is read, so nothing is held for the pages after
// it; the header goes before the first page's rows only.
void printRaceCsv(RaceReport report, const std::string& source, bool first) {
  static const std::size_t headerSize = sheetCsv({}).size();
  MeetingSheet page;
  SheetRace& race = page.meetings.emplace_back().races.emplace_back();
  race.address = source;
  race.state = SheetRaceState::Done;
  race.error = noTipsReason(report);
  race.report = std::move(report);
  const std::string rows = sheetCsv(page);
  std::cout << (first ? std::string_view(rows) : std::string_view(rows).substr(headerSize));
}

// A page's file name or address as a message names it: control characters
// made visible, a password in an address hidden.
std::string shownSource(const std::string& source) {
  return tableCell(fromUtf8(isWebAddress(source) ? cliNetwork().addressForDisplay(source) : source));
}

int statusFor(std::size_t failed, std::size_t all) {
  if (failed == 0) return std::cout.flush() ? 0 : 1;
  return failed == all ? 1 : 3;
}

// Tables of several pages: each under a line naming it, apart by an empty
// line. Each page's tables are written out before the next page is read,
// through one buffer kept for all of them.
void printRaceTables(const RaceReport& report, const RaceCommand& command, std::size_t index, OutputForm form,
                     std::string& tables) {
  tables.clear();
  if (command.sources.size() > 1) {
    if (index > 0) tables += '\n';
    tables += "Page\t";
    appendTableCell(tables, fromUtf8(command.sources[index]));
    tables += '\n';
  }
  appendRaceTables(tables, report, command.breakdown);
  if (form == OutputForm::AlignedTables) std::cout << tablesIn(form, tables);
  else std::cout << tables;
}

// Today's local date as the selection page's date list writes it.
DatePieces todaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &local);
  return datePieces(ascii(text));
}

DatePieces datePiecesOf(const std::string& isoDate) {
  return {ascii(isoDate.substr(0, 4)), ascii(isoDate.substr(5, 2)), ascii(isoDate.substr(8, 2))};
}

// "m12", "12" and "M12" name the meeting with link m12; a name matches the
// whole meeting name or its first word, in any letter case.
bool meetingMatches(const MeetingReport& meeting, const std::string& query) {
  const Text wanted = lowerCase(fromUtf8(query));
  const Text link = lowerCase(meeting.link);
  return wanted == link || u"m" + wanted == link || wanted == lowerCase(meeting.name) ||
         (meeting.entry && wanted == lowerCase(*meeting.entry));
}

MeetingSheet sheetOf(const MeetingsReport& report, const std::vector<const MeetingReport*>& chosen,
                     const std::string& serviceBaseUrl, std::size_t jobs) {
  std::vector<RaceListing> listings;
  for (const MeetingReport* m : chosen)
    for (const RaceListRow& race : m->races) listings.push_back({race[0], race[1], race[2], race[3], race[4]});
  std::vector<SheetRace> races;
  if (!listings.empty()) races = cliNetwork().sheetRaces(std::move(listings), serviceBaseUrl, jobs);
  MeetingSheet sheet{report.dates.empty() ? Text() : report.dates.back(), {}};
  std::size_t next = 0;
  for (const MeetingReport* m : chosen) {
    SheetMeeting& meeting = sheet.meetings.emplace_back(SheetMeeting{m->link, m->name, {}});
    for (std::size_t r = 0; r < m->races.size(); ++r) meeting.races.push_back(std::move(races[next++]));
  }
  return sheet;
}

std::size_t sayFailedRaces(const MeetingSheet& sheet) {
  std::size_t failed = 0;
  for (const SheetMeeting& meeting : sheet.meetings) {
    for (const SheetRace& race : meeting.races) {
      if (race.error.empty()) continue;
      ++failed;
      sayFailure("race " + tableCell(race.listing.raceNo) + " of " + tableCell(meeting.name) + " (" +
                 cliNetwork().addressForDisplay(race.address) + "): " + race.error);
    }
  }
  return failed;
}

// Names and texts longer than this are cut in aligned columns.
constexpr std::size_t kWidestAlignedCell = 32;

}  // namespace

bool isTables(OutputForm form) { return form == OutputForm::Tables || form == OutputForm::AlignedTables; }

std::string tablesIn(OutputForm form, std::string tsv) {
  return form == OutputForm::AlignedTables ? alignedTables(tsv, kWidestAlignedCell) : tsv;
}

std::string ServiceChoice::baseFor(const std::string& source) const {
  if (option) return *option;
  if (isWebAddress(source)) {
    const std::size_t selection = source.find(kSelectionPath);
    if (selection != std::string::npos) return source.substr(0, selection);
    return source.substr(0, source.find_first_of("/?#", source.find("://") + 3));
  }
  static const std::string configured = cliNetwork().configuredServiceBaseUrl();
  return configured;
}

int runRace(const RaceCommand& command, OutputForm form) {
  RaceReports reports(command.document);
  std::size_t failed = 0;
  std::size_t printed = 0;
  CliRecorder recorder(command.record);
  std::string tables;
  for (std::size_t i = 0; i < command.sources.size(); ++i) {
    std::optional<RaceReport> report = reports.read(command.sources[i]);
    if (!report) {
      ++failed;
      continue;
    }
    if (recorder.wants(*report)) recorder.recordRacePage(command.sources[i], reports.text(), *report, reports.header());
    if (report->runners.empty()) {
      sayFailure(shownSource(command.sources[i]) + ": not a race form page: no runners");
      ++failed;
    }
    if (form == OutputForm::Json) std::cout << raceJson(*report, command.breakdown);
    if (isTables(form)) printRaceTables(*report, command, i, form, tables);
    if (form == OutputForm::Csv) printRaceCsv(std::move(*report), command.sources[i], printed++ == 0);
  }
  if (form == OutputForm::Csv && printed == 0) std::cout << sheetCsv({});
  return statusFor(failed, command.sources.size());
}

int runMeetings(const std::string& source, const ServiceChoice& service, OutputForm form) {
  PageText page = selectionPageText(source);
  if (!page.error.empty()) {
    sayFailure(page.error);
    return 1;
  }
  const MeetingsReport report = meetingsReport(std::move(page.text));
  std::cout << (form == OutputForm::Json ? meetingsJson(report)
                                         : tablesIn(form, meetingsTables(report, service.baseFor(source))));
  return statusFor(0, 1);
}

int runSheet(const SheetCommand& command, const ServiceChoice& service, OutputForm form) {
  const std::string source =
      command.source ? *command.source
                     : datedSelectionAddress(service.baseFor({}), command.date ? datePiecesOf(*command.date) : todaysDate());
  PageText page = selectionPageText(source);
  if (!page.error.empty()) {
    sayFailure(page.error);
    return 1;
  }
  const MeetingsReport report = meetingsReport(std::move(page.text));
  std::vector<const MeetingReport*> chosen;
  for (const MeetingReport& meeting : report.meetings)
    if (!command.meeting || meetingMatches(meeting, *command.meeting)) chosen.push_back(&meeting);
  if (command.meeting && chosen.empty()) {
    const std::string shown = isWebAddress(source) ? cliNetwork().addressForDisplay(source) : source;
    sayFailure("no meeting " + *command.meeting + " on the page " + shown);
    return 1;
  }
  const MeetingSheet sheet = sheetOf(report, chosen, service.baseFor(source), command.jobs);
  if (form == OutputForm::Json) std::cout << sheetJson(sheet);
  if (form == OutputForm::Csv) std::cout << sheetCsv(sheet);
  if (isTables(form)) std::cout << tablesIn(form, sheetText(sheet));
  CliRecorder(command.record).recordSheet(sheet);
  const std::size_t failed = sayFailedRaces(sheet);
  if (failed > 0) return 3;
  return statusFor(0, 1);
}

bool isCalendarDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const std::chrono::year_month_day date{std::chrono::year(std::stoi(text.substr(0, 4))),
                                         std::chrono::month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
                                         std::chrono::day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
  return date.ok();
}

}  // namespace placewise
