// Sheet rows and exports.
#include "tips/meeting_sheet.hpp"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "tips/table_cells.hpp"

namespace placewise {
namespace {

// Each tip's column is followed by its own "Win" column, so the ten headers match kSheetColumns.
constexpr std::array<TextView, kSheetColumns> kHeaders = {
    u"Race #.", u"Time", u"Track Name", u"Length", u"1st", u"Win", u"2nd", u"Win", u"3rd", u"Win"};

// Twenty-five columns: nine for the meeting and race, seven for the runner row's number and texts,
// and the nine that ratingFields fills; every row appendRaceCsv writes has that many before any
// extra columns.
constexpr std::string_view kCsvHeader =
    "Date,Meeting,Meeting Name,Race #.,Time,Track Name,Length,Address,Error,Row,#.,Form,Horse Name,Jockey,"
    "Weight,Barrier,Scratched,Form Figure,Weight (kg),Weight Term,Barrier Figure,Rating,Place,Tip,Win %";

constexpr std::array<std::string_view, 3> kTipLabels = {"1st", "2nd", "3rd"};

// Done and Cancelled races show their error text, which is empty for a race with tips.
Text statusText(const SheetRace& race) {
  switch (race.state) {
    case SheetRaceState::Waiting: return u"waiting";
    case SheetRaceState::Loading: return u"loading";
    default: return fromUtf8(race.error);
  }
}

// A field quoted when it holds a comma, a quotation mark or a line break,
// its quotation marks doubled.
void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    // A quotation mark inside is written twice, so a"b becomes "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// A row of `fields`, then `width` extra fields from `more`, empty where
// `more` is short.
void appendCsvRow(std::string& out, std::initializer_list<std::string_view> fields,
                  const std::vector<std::string>& more = {}, std::size_t width = 0) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out.push_back(',');
    appendCsvField(out, field);
    first = false;
  }
  // Exactly width extra fields follow, so entries of more beyond width are dropped and missing
  // ones left empty, keeping every row's field count equal to the header's.
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(',');
    if (i < more.size()) appendCsvField(out, more[i]);
  }
  out += "\r\n";
}

// The runner's figure columns: scratched, form figure, weight, weight term,
// barrier figure, rating, place, tip and Win; all empty when the field was
// not rated.
std::array<std::string, 9> ratingFields(const RaceReport& report, std::size_t r) {
  // A runner past the breakdown's end, as when a too-long form left no ratings, gets nine empty
  // fields.
  if (r >= report.breakdown.runners.size()) return {};
  const RunnerRating& rating = report.breakdown.runners[r];
  // Place, tip and Win start empty and are filled below only when they apply.
  std::array<std::string, 9> fields = {rating.scratched ? "yes" : "no", figureText(rating.formFigure),
                                       figureText(rating.weightKg),     figureText(rating.weightTerm),
                                       figureText(rating.barrierFigure), figureText(rating.rating)};
  if (rating.place > 0) fields[6] = std::to_string(rating.place);
  // Only places 1 to 3 with a Win figure are tips; place 2 takes the label "2nd" at index 1.
  if (rating.win && rating.place >= 1 && rating.place <= 3) {
    fields[7] = kTipLabels[static_cast<std::size_t>(rating.place - 1)];
    fields[8] = std::to_string(*rating.win);
  }
  return fields;
}

void appendRaceCsv(std::string& out, const std::array<std::string, 3>& meeting, const SheetRace& race,
                   const ExtraCsvColumns& extra) {
  const std::size_t width = extra.headers.size();
  const RaceListing& l = race.listing;
  const std::string raceFields[] = {csvTextCell(l.raceNo), csvTextCell(l.time), csvTextCell(l.trackName),
                                    csvTextCell(l.length)};
  const std::string address = csvTextCell(fromUtf8(race.address));
  const std::string error = csvTextCell(statusText(race));
  // A race with no runners gets a single row carrying its reason in the Error column.
  if (race.report.runners.empty()) {
    // The extra columns keep their place after the runner columns, left empty.
    if (width > 0) {
      // Sixteen empty fields fill the runner and rating columns so that the extra columns fall
      // under their own headers.
      appendCsvRow(out, {meeting[0], meeting[1], meeting[2], raceFields[0], raceFields[1], raceFields[2],
                         raceFields[3], address, error, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
                   {}, width);
      return;
    }
    appendCsvRow(out, {meeting[0], meeting[1], meeting[2], raceFields[0], raceFields[1], raceFields[2], raceFields[3],
                       address, error});
    return;
  }
  // runnerCells is called only when there are extra headers and a function to give them.
  const std::vector<std::vector<std::string>> more =
      width > 0 && extra.runnerCells ? extra.runnerCells(race.report) : std::vector<std::vector<std::string>>{};
  for (std::size_t r = 0; r < race.report.runners.size(); ++r) {
    const RunnerRow& runner = race.report.runners[r];
    const std::array<std::string, 9> f = ratingFields(race.report, r);
    // Row numbers are 1-based, counting runner rows in list order.
    appendCsvRow(out, {meeting[0], meeting[1], meeting[2], raceFields[0], raceFields[1], raceFields[2], raceFields[3],
                       address, error, std::to_string(r + 1), csvTextCell(runner.rowText), csvTextCell(runner.form),
                       csvTextCell(runner.horseName), csvTextCell(runner.jockey), csvTextCell(runner.weight),
                       csvTextCell(runner.barrier),
                       f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]},
                 r < more.size() ? more[r] : std::vector<std::string>{}, width);
  }
}

}  // namespace

const std::array<TextView, kSheetColumns>& sheetColumnHeaders() { return kHeaders; }

std::array<Text, kSheetColumns> sheetRowCells(const SheetRace& race) {
  const RaceListing& l = race.listing;
  std::array<Text, kSheetColumns> cells = {l.raceNo, l.time, l.trackName, l.length};
  const std::vector<TipRow>& tips = race.report.tips;
  // Tips are shown only for a finished race with no error and exactly three tips; otherwise the
  // status goes in the first tip cell and the five cells after it stay empty.
  if (race.state != SheetRaceState::Done || !race.error.empty() || tips.size() != 3) {
    cells[4] = statusText(race);
    return cells;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    // Spaces around the tip texts are dropped, so " 2.  Bravo" becomes "2.  Bravo" and " 51%"
    // becomes "51%".
    cells[4 + 2 * k] = trimSpaces(tips[k].horseName);
    cells[5 + 2 * k] = trimSpaces(tips[k].win);
  }
  return cells;
}

Text sheetProgressText(std::size_t done, std::size_t total) {
  // Only a total of exactly one takes the singular: "1 of 1 race", but "0 of 0 races".
  return ascii(std::to_string(done) + " of " + std::to_string(total) + (total == 1 ? " race" : " races"));
}

std::string figureText(float value) {
  char text[32];
  // std::to_chars without a format writes the shortest text that reads back as the same float, and
  // result.ptr marks its end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string sheetText(const MeetingSheet& sheet) {
  std::string out;
  appendTableLine(out, {u"Date", sheet.date});
  for (const SheetMeeting& meeting : sheet.meetings) {
    // The empty line before each meeting's block also sets the first meeting apart from the date
    // line.
    out.push_back('\n');
    appendTableLine(out, {u"Meeting", meeting.link, meeting.name});
    const auto& h = kHeaders;
    appendTableLine(out, {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]});
    for (const SheetRace& race : meeting.races) {
      const std::array<Text, kSheetColumns> c = sheetRowCells(race);
      appendTableLine(out, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]});
    }
  }
  return out;
}

std::string sheetCsv(const MeetingSheet& sheet, const ExtraCsvColumns& extra) {
  // Extra headers are quoted like any field and follow the fixed header on the same line.
  std::string out(kCsvHeader);
  for (const std::string& header : extra.headers) {
    out.push_back(',');
    appendCsvField(out, header);
  }
  out += "\r\n";
  for (const SheetMeeting& meeting : sheet.meetings) {
    // The three meeting fields are made once and shared by every row of that meeting's races.
    const std::array<std::string, 3> fields = {csvTextCell(sheet.date), csvTextCell(meeting.link),
                                               csvTextCell(meeting.name)};
    for (const SheetRace& race : meeting.races) appendRaceCsv(out, fields, race, extra);
  }
  return out;
}

}  // namespace placewise
