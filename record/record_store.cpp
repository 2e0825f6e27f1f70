// The record's races in the program's words: a race kept as shown, read
// back, listed, reported and re-rated. Runners, breakdown and page are kept
// compressed (the runners against the page, whose texts they repeat); the
// columns the report reads (tips, scratchings, result) are plain, so a
// report reads no compressed part at all.
#include "record/record_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "record/database.hpp"
#include "record/packing.hpp"
#include "record/record_dates.hpp"
#include "record/record_numbers.hpp"
#include "record/record_rows.hpp"
#include "record/record_schema.hpp"
#include "record/tip_numbers.hpp"
#include "tips/meeting_query.hpp"

namespace placewise {
namespace {

// ?10 fills both first_read_at and read_at, ?13 both tip columns and ?14 both name columns. On a
// repeat of the same date, link and number, the latest columns are replaced, but the first-shown
// ones only while first_tips is still '', so a visit that showed no tips leaves them open for a
// later one. RETURNING id yields the row's id whether it was inserted or updated.
constexpr std::string_view kUpsertRace = R"sql(
INSERT INTO races (date, meeting_link, meeting_name, race_no, time, track, length, metres, address,
  first_read_at, read_at, runner_numbers, scratched, first_tips, latest_tips, first_tip_names,
  latest_tip_names)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?11, ?12, ?13, ?13, ?14, ?14)
ON CONFLICT (date, meeting_link, race_no) DO UPDATE SET
  meeting_name = excluded.meeting_name, time = excluded.time, track = excluded.track,
  length = excluded.length, metres = excluded.metres, address = excluded.address,
  read_at = excluded.read_at, runner_numbers = excluded.runner_numbers, scratched = excluded.scratched,
  latest_tips = excluded.latest_tips, latest_tip_names = excluded.latest_tip_names,
  first_read_at = CASE WHEN races.first_tips = '' THEN excluded.first_read_at ELSE races.first_read_at END,
  first_tip_names = CASE WHEN races.first_tips = '' THEN excluded.first_tip_names ELSE races.first_tip_names END,
  first_tips = CASE WHEN races.first_tips = '' THEN excluded.first_tips ELSE races.first_tips END
RETURNING id
)sql";

// ?4 is true when the race's tips are shown for the first time.
constexpr std::string_view kUpsertPage = R"sql(
INSERT INTO race_pages (race_id, first_tip_rows, report, page, rating_inputs) VALUES (?1, ?2, ?3, ?5, ?6)
ON CONFLICT (race_id) DO UPDATE SET report = excluded.report, page = excluded.page,
  rating_inputs = excluded.rating_inputs,
  first_tip_rows = CASE WHEN ?4 THEN excluded.first_tip_rows ELSE race_pages.first_tip_rows END
)sql";

// Whether the race has no tips recorded as first shown yet.
bool firstTipsToCome(Database& db, const ShownRace& race) {
  Statement s = db.prepare("SELECT first_tips FROM races WHERE date = ?1 AND meeting_link = ?2 AND race_no = ?3");
  s.bind(1, race.date).bind(2, toUtf8(race.meetingLink)).bind(3, std::int64_t{race.raceNo});
  // A race not yet in the record (no row) and one whose first tips are still empty both count as
  // awaiting first tips.
  return !s.step() || s.text(0).empty();
}

// The race with its names as the pages give them, without spaces around.
ShownRace trimmedNames(const ShownRace& race) {
  ShownRace out = race;
  // Only these five texts are trimmed; date and address are used as given, so lookups match the
  // names the upsert stores.
  for (Text* text : {&out.meetingLink, &out.meetingName, &out.time, &out.trackName, &out.length})
    *text = trimSpaces(*text);
  return out;
}

// A race is known by its day, meeting link and number: without all three
// it is not kept.
void checkIdentity(const ShownRace& race, const std::filesystem::path& file) {
  std::string missing;
  // Checked in this order, and only the first gap is named: a valid date and link with raceNo 0
  // gives "its race number".
  if (!isCalendarDate(race.date)) missing = "its day";
  else if (race.meetingLink.empty()) missing = "its meeting";
  else if (race.raceNo < 1) missing = "its race number";
  if (!missing.empty())
    throw RecordError(RecordError::Kind::Failed,
                      "The race was not recorded in " + file.string() + ": its page does not give " + missing + ".");
}

// Lines sorted by `before`, here rather than in the query (a sort of every
// race there costs more than the query itself); each line moved once.
template <typename Before>
void sortLines(std::vector<RaceLine>& lines, Before before) {
  std::vector<std::size_t> order(lines.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Indices are sorted instead of the lines, so each line moves only once below; the sort is
  // stable, so lines with equal keys keep the order the query gave them.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(lines[a], lines[b]); });
  std::vector<RaceLine> sorted;
  sorted.reserve(lines.size());
  for (std::size_t k : order) sorted.push_back(std::move(lines[k]));
  lines = std::move(sorted);
}

// Date, meeting, race: the table of races.
void inLineOrder(std::vector<RaceLine>& lines) {
  sortLines(lines, [](const RaceLine& a, const RaceLine& b) {
    // id is the last key, so two lines agreeing on date, meeting name and race number still have a
    // fixed order, as kLineOrder gives them.
    return std::tie(a.date, a.meetingName, a.raceNo, a.id) < std::tie(b.date, b.meetingName, b.raceNo, b.id);
  });
}

// Date alone, as the report's series need; races recorded day by day
// already are.
void inDateOrder(std::vector<RaceLine>& lines) {
  const auto before = [](const RaceLine& a, const RaceLine& b) { return a.date < b.date; };
  // The sort is skipped when the lines already come in date order.
  if (!std::is_sorted(lines.begin(), lines.end(), before)) sortLines(lines, before);
}

}  // namespace

std::filesystem::path defaultRecordFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME is used only when it starts with '/'; an empty or relative value falls through
  // to HOME.
  if (data && *data == '/') return std::filesystem::path(data) / "placewise" / "record.sqlite";
  const char* home = std::getenv("HOME");
  // Without HOME the path starts at ".local", relative to the working directory.
  return std::filesystem::path(home ? home : "") / ".local" / "share" / "placewise" / "record.sqlite";
}

// Every check, the folder, the file and any migration happen inside openRecord; when it throws a
// RecordError no store is made.
RecordStore::RecordStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                         RecordAccess access)
    : db_(openRecord(file, busyTimeout, access)) {}

// Defaulted here, where Database is a complete type, since the header only declares it and the
// unique_ptr must delete it.
RecordStore::~RecordStore() = default;

const std::filesystem::path& RecordStore::file() const { return db_->file(); }

long long RecordStore::recordRace(const ShownRace& shown) {
  const ShownRace race = trimmedNames(shown);
  // The identity check throws before the transaction opens, so a refused race writes nothing.
  checkIdentity(race, file());
  const TipNumbers tips = tipNumbers(race.report);
  // The race row and its page row are committed together at the commit below.
  Transaction transaction(*db_);
  Statement s = db_->prepare(kUpsertRace);
  s.bind(1, race.date).bind(2, toUtf8(race.meetingLink)).bind(3, toUtf8(race.meetingName));
  s.bind(4, std::int64_t{race.raceNo}).bind(5, toUtf8(race.time)).bind(6, toUtf8(race.trackName));
  s.bind(7, toUtf8(race.length)).bind(8, std::int64_t{leadingNumber(race.length)}).bind(9, race.address);
  s.bind(10, race.readAt).bind(11, runnerNumbersText(race.report)).bind(12, scratchedText(race.report));
  s.bind(13, tips.numbers).bind(14, tips.names);
  // Asked before the upsert steps: once it has run, first_tips already holds this visit's tips and
  // every visit would look like the first.
  const bool firstTips = firstTipsToCome(*db_, race);
  s.step();
  const long long id = s.integer(0);
  // The statement is reset once its RETURNING id is read, so it is no longer active when the page
  // upsert runs.
  s.reset();
  const std::string page = toUtf8(race.pageText);
  Statement kept = db_->prepare(kUpsertPage);
  // The first tip rows are packed but not compressed; the report is compressed against this page's
  // text and the page against racePageDictionary, so reading back must decompress the page first.
  kept.bind(1, std::int64_t{id}).bindBlob(2, packedTips(race.report.tips));
  // ?4 carries firstTips, so on a repeat first_tip_rows is replaced only when this visit is the
  // first with tips.
  kept.bindBlob(3, compressed(packedReport(race.report), page)).bind(4, std::int64_t{firstTips});
  kept.bindBlob(5, compressed(page, racePageDictionary()));
  kept.bindBlob(6, compressed(packedRatingInputs(race.report.runners)));
  kept.step();
  transaction.commit();
  return id;
}

bool RecordStore::holds(const ShownRace& shown) const {
  const ShownRace race = trimmedNames(shown);
  Statement s = db_->prepare("SELECT read_at FROM races WHERE date = ?1 AND meeting_link = ?2 AND race_no = ?3");
  s.bind(1, race.date).bind(2, toUtf8(race.meetingLink)).bind(3, std::int64_t{race.raceNo});
  // True when a row exists and its read_at is at or after this view's: a stored 1000 against a
  // shown 990 gives true, against 1010 false.
  return s.step() && s.integer(0) >= race.readAt;
}

std::optional<RecordedRace> RecordStore::race(long long id) const {
  // The inner join on race_pages means a race without a page row reads as unknown, like a wrong
  // id; the LEFT JOIN on results leaves result empty when there is none.
  Statement s = db_->prepare(
      "SELECT r.date, r.meeting_link, r.meeting_name, r.race_no, r.time, r.track, r.length, r.address, "
      "r.first_read_at, r.read_at, p.first_tip_rows, p.report, p.page, s.placings, s.starters, s.win_dividends, "
      "s.place_dividends FROM races r JOIN race_pages p ON p.race_id = r.id "
      "LEFT JOIN results s ON s.race_id = r.id WHERE r.id = ?1");
  s.bind(1, std::int64_t{id});
  if (!s.step()) return std::nullopt;
  RecordedRace recorded;
  recorded.id = id;
  ShownRace& race = recorded.race;
  race.date = s.text(0);
  race.meetingLink = fromUtf8(s.text(1));
  race.meetingName = fromUtf8(s.text(2));
  race.raceNo = static_cast<int>(s.integer(3));
  race.time = fromUtf8(s.text(4));
  race.trackName = fromUtf8(s.text(5));
  race.length = fromUtf8(s.text(6));
  race.address = s.text(7);
  recorded.firstReadAt = s.integer(8);
  race.readAt = s.integer(9);
  const std::optional<std::vector<TipRow>> firstTips = unpackedTips(s.blob(10));
  const std::optional<std::string> page = decompressed(s.blob(12), racePageDictionary());
  // The report's dictionary is the decompressed page, so without a page there is no report either.
  const std::optional<std::string> report = page ? decompressed(s.blob(11), *page) : std::nullopt;
  const std::optional<RaceReport> unpacked = report ? unpackedReport(*report) : std::nullopt;
  // Any of the three parts failing to read back makes the whole race a Corrupt error rather than a
  // partial race.
  if (!firstTips || !unpacked || !page)
    throw RecordError(RecordError::Kind::Corrupt,
                      "The record file " + db_->file().string() + " is damaged: race " + std::to_string(id) +
                          " cannot be read back.");
  recorded.firstTips = *firstTips;
  race.report = *unpacked;
  race.pageText = fromUtf8(*page);
  // A result row that does not read back is dropped here, giving the same result as having none.
  recorded.result = resultAt(s, 13).result;
  return recorded;
}

std::optional<long long> RecordStore::findRace(const std::string& date, const std::string& meeting,
                                               int raceNo) const {
  Statement s = db_->prepare("SELECT id, meeting_link, meeting_name FROM races WHERE date = ?1 AND race_no = ?2");
  s.bind(1, date).bind(2, std::int64_t{raceNo});
  const MeetingQuery query(meeting);
  while (s.step())
    if (query.matches(s.text(1), s.text(2))) return s.integer(0);
  return std::nullopt;
}

std::optional<std::string> RecordStore::linkOfMeeting(const std::string& date, const std::string& name) const {
  Statement s = db_->prepare("SELECT DISTINCT meeting_link, meeting_name FROM races WHERE date = ?1");
  s.bind(1, date);
  const Text wanted = lowerCase(trimSpacesView(fromUtf8(name)));
  std::optional<std::string> link;
  while (s.step()) {
    // Stored names are compared lowercased as kept, against the wanted name trimmed and
    // lowercased.
    if (lowerCase(fromUtf8(s.text(1))) != wanted) continue;
    // Two different links under the same name give no answer; the same link met again, for example
    // under another letter case, is accepted.
    if (link && *link != s.text(0)) return std::nullopt;
    link = std::string(s.text(0));
  }
  return link;
}

std::vector<RaceLine> RecordStore::raceLines(const RecordFilter& filter, bool latestTips) const {
  std::vector<RaceLine> lines = unorderedLines(filter, latestTips, true);
  inLineOrder(lines);
  return lines;
}

// Rows come back in no set order; callers sort them as they need.
std::vector<RaceLine> RecordStore::unorderedLines(const RecordFilter& filter, bool latestTips, bool names) const {
  Statement s = db_->prepare("SELECT " + std::string(kRaceColumns) +
                             " FROM races r LEFT JOIN results s ON s.race_id = r.id" + std::string(kDateRange));
  bindRange(s, filter);
  std::vector<RaceLine> lines;
  // Room for every race in the period at once: growing a vector of a
  // hundred thousand lines step by step moves each of them several times.
  Statement count = db_->prepare("SELECT COUNT(*) FROM races r" + std::string(kDateRange));
  bindRange(count, filter);
  // The count ignores the meeting filter, so the reservation can exceed the lines kept; if the
  // count yields no row, nothing is reserved.
  if (count.step()) lines.reserve(static_cast<std::size_t>(count.integer(0)));
  while (s.step())
    if (matchesMeeting(filter, s.text(2), s.text(3))) lines.push_back(lineAt(s, latestTips, names));
  return lines;
}

RecordReport RecordStore::report(const ReportOptions& options) const {
  // Names are left out, since the report does not read them.
  std::vector<RaceLine> lines = unorderedLines(options.filter, options.latestTips, false);
  inDateOrder(lines);
  return reportOf(lines, options);
}

RecordReport RecordStore::backtest(const ReportOptions& options, const RatingWeights& weights) const {
  // The inner join on results keeps only races that have a result row; rating_inputs follows the
  // sixteen kRaceColumns, so it is column 16.
  Statement s = db_->prepare("SELECT " + std::string(kRaceColumns) +
                             ", p.rating_inputs FROM races r JOIN results s ON s.race_id = r.id "
                             "JOIN race_pages p ON p.race_id = r.id" +
                             std::string(kDateRange));
  bindRange(s, options.filter);
  std::vector<RaceLine> lines;
  std::vector<UnreadableRace> unreadable;
  while (s.step()) {
    if (!matchesMeeting(options.filter, s.text(2), s.text(3))) continue;
    // Read with the first-shown tips and without names; rerate then works on this line from the
    // kept runners.
    RaceLine line = lineAt(s, false, false);
    // Decompressed with no dictionary, as recordRace compressed the rating inputs.
    const std::optional<std::string> inputs = decompressed(s.blob(16));
    const std::optional<std::vector<RunnerRow>> runners = inputs ? unpackedRunners(*inputs) : std::nullopt;
    if (!runners) {
      // A race whose runners do not unpack is listed as unreadable and left out of the lines the
      // report counts.
      unreadable.push_back({line.date, line.meetingName, line.raceNo, "its kept runners cannot be read"});
      continue;
    }
    rerate(line, *runners, weights);
    lines.push_back(std::move(line));
  }
  inDateOrder(lines);
  RecordReport report = reportOf(lines, options);
  // These races are added after the unreadable races reportOf found itself.
  report.unreadable.insert(report.unreadable.end(), unreadable.begin(), unreadable.end());
  return report;
}

}  // namespace placewise
