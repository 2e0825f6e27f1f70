// Pages come from files (read here, through the code page) or from
// addresses (through the network module, loaded only then).
#include "tools/cli_commands.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>

#include "record/record_dates.hpp"
#include "service/addresses.hpp"
#include "service/transfer.hpp"
#include "tips/meeting_query.hpp"
#include "tips/table_cells.hpp"
#include "tools/cli_chances.hpp"
#include "tools/cli_files.hpp"
#include "tools/cli_network.hpp"
#include "tools/cli_output.hpp"
#include "tools/cli_record.hpp"
#include "tools/ordered_work.hpp"

namespace placewise {
namespace {

constexpr std::string_view kSelectionPath = "/cgi-bin/qmr/access.pl";

std::size_t pageSizeLimit() { return TransferLimits{}.maxBodyBytes; }

void sayFailure(const std::string& what) { std::cerr << "placewise-cli: " << what << '\n'; }

// A saved page read through the code page as the window reads its working
// files, a saved browser page through the document, or an address fetched.
PageText racePageText(const std::string& source, bool document) {
  try {
    if (isWebAddress(source)) return cliNetwork().racePage(source);
    std::string bytes = readPageFile(source, pageSizeLimit());
    if (document) return cliNetwork().documentPage(bytes);
    return {fromAnsi(bytes), {}, {}};
  } catch (const std::runtime_error& e) {
    return {{}, e.what(), {}};
  }
}

PageText selectionPageText(const std::string& source) {
  try {
    if (isWebAddress(source)) return cliNetwork().selectionPage(source);
    return {fromAnsi(readPageFile(source, pageSizeLimit())), {}, {}};
  } catch (const std::runtime_error& e) {
    return {{}, e.what(), {}};
  }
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

// One page of a race command. A saved page is read, and its output made
// ready, on whichever thread takes it; an address or a browser page goes
// through the network module, on the calling thread in its turn.
struct RacePage {
  bool onCaller = false;
  bool read = false;
  std::string error;   // why the page could not be read
  RaceReport report;   // its storage kept for the slot's next page
  std::string output;  // in the command's form, CSV under its header
  std::string bytes;   // a saved page as scanned (normalised), for the record
  Text fetched;        // an address's or browser page's text
  RaceHeader header;   // for the record

  Text text() const { return onCaller ? fetched : fromAnsi(bytes); }
};

// What each thread reads saved pages with, kept from page to page: the
// pages in flight hold only what is printed of them.
struct SavedPageReader {
  RacePageReader reader;
  std::string bytes;
};

// A saved page's report; with `keepPage`, its bytes and header too, for the
// record.
void readSavedPage(SavedPageReader& saved, const std::string& source, bool keepPage, RacePage& page) {
  try {
    readPageFile(source, pageSizeLimit(), saved.bytes);
    saved.reader.read(saved.bytes, page.report);
  } catch (const std::runtime_error& e) {
    page.error = e.what();
    page.read = false;
    return;
  }
  page.read = true;
  if (!keepPage) return;
  page.bytes.swap(saved.bytes);
  page.header = saved.reader.header();
}

void readOnCaller(const std::string& source, bool document, RacePage& page) {
  PageText text = racePageText(source, document);
  page.error = std::move(text.error);
  page.read = page.error.empty();
  if (!page.read) return;
  page.fetched = std::move(text.text);
  page.report = raceReport(page.fetched, page.header);
}

// A page's CSV rows under the header, as a sheet of one race would give them.
std::string raceCsv(RaceReport& report, const std::string& source, const ChanceSource* chances) {
  MeetingSheet page;
  SheetRace& race = page.meetings.emplace_back().races.emplace_back();
  race.address = source;
  race.state = SheetRaceState::Done;
  race.error = noTipsReason(report);
  race.report = std::move(report);
  std::string rows = sheetCsv(page, chanceCsvColumns(chances));
  report = std::move(race.report);
  return rows;
}

// A page's output in the command's form into `out`: its JSON line, its CSV
// rows, or its tables, under a line naming it when there are several pages
// and apart from the page before by an empty line.
void formatRacePage(RaceReport& report, const RaceCommand& command, std::size_t index, OutputForm form,
                    const ChanceSource* chances, std::string& out) {
  out.clear();
  if (form == OutputForm::Json) out = raceJson(report, command.breakdown, chances);
  if (form == OutputForm::Csv) out = raceCsv(report, command.sources[index], chances);
  if (!isTables(form)) return;
  if (command.sources.size() > 1) {
    if (index > 0) out += '\n';
    out += "Page\t";
    appendTableCell(out, fromUtf8(command.sources[index]));
    out += '\n';
  }
  appendRaceTables(out, report, command.breakdown);
  if (form == OutputForm::AlignedTables) out = tablesIn(form, std::move(out));
}

// The race command over its pages. Saved pages are read and their output
// made on a few threads at once, a few pages ahead of the one printed; each
// page is then said, recorded and printed in the order given, so the output
// is the same as one page after another.
class RaceRun {
 public:
  RaceRun(const RaceCommand& command, OutputForm form)
      : command_(command), form_(form), recorder_(command.record),
        chances_(form == OutputForm::Json || form == OutputForm::Csv ? recordedChanceSource() : std::nullopt) {}

  int run() {
    const std::size_t helpers = helperThreadsFor(command_.sources.size());
    std::vector<SavedPageReader> readers(helpers + 1);
    OrderedWork<RacePage> pages(kPagesInFlightPerThread * (helpers + 1));
    pages.run(
        command_.sources.size(), helpers,
        [&](std::size_t worker, std::size_t index, RacePage& page) { prepare(readers[worker], index, page); },
        [&](std::size_t index, RacePage& page) { hand(index, page); });
    if (form_ == OutputForm::Csv && printed_ == 0) std::cout << sheetCsv({}, chanceCsvColumns(nullptr));
    return statusFor(failed_, command_.sources.size());
  }

 private:
  static constexpr std::size_t kPagesInFlightPerThread = 4;

  void prepare(SavedPageReader& reader, std::size_t index, RacePage& page) const {
    const std::string& source = command_.sources[index];
    page.onCaller = command_.document || isWebAddress(source);
    if (page.onCaller) return;
    readSavedPage(reader, source, command_.record, page);
    if (page.read) formatRacePage(page.report, command_, index, form_, chancesOrNone(), page.output);
  }

  void hand(std::size_t index, RacePage& page) {
    const std::string& source = command_.sources[index];
    if (page.onCaller) readOnCaller(source, command_.document, page);
    if (!page.read) {
      sayFailure(page.error);
      ++failed_;
      return;
    }
    if (page.onCaller) formatRacePage(page.report, command_, index, form_, chancesOrNone(), page.output);
    if (recorder_.wants(page.report)) recorder_.recordRacePage(source, page.text(), page.report, page.header);
    if (page.report.runners.empty()) {
      sayFailure(shownSource(source) + ": not a race form page: no runners");
      ++failed_;
    }
    print(page.output);
  }

  // The CSV header goes before the first page's rows only.
  void print(std::string_view output) {
    static const std::size_t csvHeaderSize = sheetCsv({}, chanceCsvColumns(nullptr)).size();
    if (form_ == OutputForm::Csv && printed_ > 0) output.remove_prefix(csvHeaderSize);
    ++printed_;
    std::cout << output;
  }

  const RaceCommand& command_;
  const OutputForm form_;
  CliRecorder recorder_;
  const std::optional<ChanceSource> chances_;  // for JSON and CSV only: the record's fit, read once
  const ChanceSource* chancesOrNone() const { return chances_ ? &*chances_ : nullptr; }
  std::size_t failed_ = 0;
  std::size_t printed_ = 0;
};

DatePieces datePiecesOf(const std::string& isoDate) {
  return {ascii(isoDate.substr(0, 4)), ascii(isoDate.substr(5, 2)), ascii(isoDate.substr(8, 2))};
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

// The width aligned tables fit in: $COLUMNS when it holds a width, else the
// terminal's own; 0, no limit, when neither says.
std::size_t terminalColumns() {
  if (const char* columns = std::getenv("COLUMNS")) {
    std::size_t width = 0;
    const std::string_view text(columns);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (error == std::errc() && end == text.data() + text.size() && width > 0 && width <= 100'000) return width;
  }
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

}  // namespace

bool isTables(OutputForm form) { return form == OutputForm::Tables || form == OutputForm::AlignedTables; }

std::string tablesIn(OutputForm form, std::string tsv) {
  return form == OutputForm::AlignedTables ? alignedTables(tsv, kWidestAlignedCell, terminalColumns()) : tsv;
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

int runRace(const RaceCommand& command, OutputForm form) { return RaceRun(command, form).run(); }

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
                     : datedSelectionAddress(service.baseFor({}), datePiecesOf(command.date.value_or(todayIso())));
  PageText page = selectionPageText(source);
  if (!page.error.empty()) {
    sayFailure(page.error);
    return 1;
  }
  const MeetingsReport report = meetingsReport(std::move(page.text));
  std::vector<const MeetingReport*> chosen;
  const MeetingQuery query(command.meeting.value_or(""));
  for (const MeetingReport& meeting : report.meetings)
    if (!command.meeting || query.matches(meeting.link, meeting.name)) chosen.push_back(&meeting);
  if (command.meeting && chosen.empty()) {
    const std::string shown = isWebAddress(source) ? cliNetwork().addressForDisplay(source) : source;
    sayFailure("no meeting " + *command.meeting + " on the page " + shown);
    return 1;
  }
  const MeetingSheet sheet = sheetOf(report, chosen, service.baseFor(source), command.jobs);
  if (form == OutputForm::Json || form == OutputForm::Csv) {
    const std::optional<ChanceSource> chances = recordedChanceSource();
    const ChanceSource* source = chances ? &*chances : nullptr;
    std::cout << (form == OutputForm::Json ? sheetJson(sheet, source) : sheetCsv(sheet, chanceCsvColumns(source)));
  }
  if (isTables(form)) std::cout << tablesIn(form, sheetText(sheet));
  CliRecorder(command.record).recordSheet(sheet);
  const std::size_t failed = sayFailedRaces(sheet);
  if (failed > 0) return 3;
  return statusFor(0, 1);
}

}  // namespace placewise
