// The record's tables, the one place their shape changes (the migrations),
// and the record's work in the program's words. Runners, breakdown and page
// are kept compressed (the runners against the page, whose texts they
// repeat); the columns the report reads (tips, scratchings, result) are
// plain, so a report reads no compressed part at all.
#include "record/record_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <map>

#include "record/database.hpp"
#include "record/packing.hpp"
#include "record/record_text.hpp"
#include "record/results_csv.hpp"

namespace placewise {
namespace {

// migrations[k] brings a file of schema version k to version k + 1; each
// runs once, in a transaction of its own, and never changes afterwards.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE races (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  meeting_link TEXT NOT NULL,
  meeting_name TEXT NOT NULL,
  race_no INTEGER NOT NULL,
  time TEXT NOT NULL,
  track TEXT NOT NULL,
  length TEXT NOT NULL,
  metres INTEGER NOT NULL,
  address TEXT NOT NULL,
  first_read_at INTEGER NOT NULL,
  read_at INTEGER NOT NULL,
  runner_numbers TEXT NOT NULL,
  scratched TEXT NOT NULL,
  first_tips TEXT NOT NULL,
  latest_tips TEXT NOT NULL,
  first_tip_names TEXT NOT NULL,
  latest_tip_names TEXT NOT NULL,
  UNIQUE (date, meeting_link, race_no)
);
CREATE INDEX races_by_day ON races (date, race_no);
CREATE TABLE race_pages (
  race_id INTEGER PRIMARY KEY REFERENCES races (id) ON DELETE CASCADE,
  first_tip_rows BLOB NOT NULL,
  report BLOB NOT NULL,
  page BLOB NOT NULL,
  rating_inputs BLOB NOT NULL
);
CREATE TABLE results (
  race_id INTEGER PRIMARY KEY REFERENCES races (id) ON DELETE CASCADE,
  placings TEXT NOT NULL,
  starters INTEGER NOT NULL,
  win_dividend REAL,
  place_dividends TEXT NOT NULL
);
)sql",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// Marks the file as a Placewise record in SQLite's header ("PlWs").
constexpr std::int64_t kApplicationId = 0x506C5773;

int userVersion(Database& db) { return static_cast<int>(db.number("PRAGMA user_version")); }

void migrate(Database& db) {
  for (int version = userVersion(db); version < kSchemaVersion; version = userVersion(db)) {
    Transaction transaction(db);
    if (userVersion(db) != version) continue;  // another program has just brought it up to date
    db.exec(kMigrations[version]);
    db.exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
    transaction.commit();
  }
  if (db.number("PRAGMA application_id") != kApplicationId)
    db.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
}

[[noreturn]] void refuse(RecordError::Kind kind, const std::filesystem::path& file, const std::string& why) {
  throw RecordError(kind, "The record file " + file.string() + " " + why + ".");
}

// Makes the folder, private to the user, when it is missing; an existing
// folder is left as it is.
void makeFolder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  if (!error) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  if (error)
    throw RecordError(RecordError::Kind::CannotOpen,
                      "The record folder " + folder.string() + " cannot be made: " + error.message() + ".");
}

// The record is a regular file or none yet. The file layer checks the
// descriptor SQLite opens as well; this gives the plain reason first.
void checkFileKind(const std::filesystem::path& file, RecordAccess access) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (access == RecordAccess::Read)
      throw RecordError(RecordError::Kind::Missing, "There is no record yet (" + file.string() + ").");
    return;
  }
  if (!error && status.type() != std::filesystem::file_type::regular) refuse(RecordError::Kind::NotARecord, file, "is not a regular file");
}

bool hasRecordTables(Database& db) {
  return db.number("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('races', 'race_pages', "
                   "'results')") == 3;
}

// Whether the file is new (no page yet), else ours: marked with our
// application id, or an unmarked record made before the mark, which has our
// tables and a schema version. Anything else is refused untouched, and so is
// a record of a newer schema.
bool isNewRecord(Database& db) {
  if (db.number("PRAGMA page_count") == 0) return true;
  const std::int64_t id = db.number("PRAGMA application_id");
  const int version = userVersion(db);
  if (id != kApplicationId && !(id == 0 && version >= 1 && hasRecordTables(db)))
    refuse(RecordError::Kind::NotARecord, db.file(), "is not a Placewise record (another program's database)");
  if (version > kSchemaVersion) refuse(RecordError::Kind::TooNew, db.file(), "was made by a newer Placewise");
  return false;
}

std::unique_ptr<Database> openForWriting(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
  makeFolder(file);
  checkFileKind(file, RecordAccess::Write);
  auto db = std::make_unique<Database>(file, busyTimeout, RecordAccess::Write);
  // A race takes about 1.7 KB: pages of 16 KB hold nine of them where the
  // default 4 KB would hold two and leave the rest empty. It only applies
  // to a new file, before its first table.
  if (isNewRecord(*db)) db->exec("PRAGMA page_size = 16384");
  db->exec("PRAGMA journal_mode = WAL");
  db->exec("PRAGMA synchronous = NORMAL");
  db->exec("PRAGMA foreign_keys = ON");
  migrate(*db);
  return db;
}

// A reader of a record made before the latest schema brings it up to date
// first, as a writer, and reads through that connection.
std::unique_ptr<Database> openForReading(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
  checkFileKind(file, RecordAccess::Read);
  auto db = std::make_unique<Database>(file, busyTimeout, RecordAccess::Read);
  if (isNewRecord(*db)) throw RecordError(RecordError::Kind::Missing, "There is no record yet (" + file.string() + ").");
  if (userVersion(*db) < kSchemaVersion || db->number("PRAGMA application_id") != kApplicationId) {
    db.reset();
    return openForWriting(file, busyTimeout);
  }
  return db;
}

std::unique_ptr<Database> openDatabase(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                                       RecordAccess access) {
  return access == RecordAccess::Write ? openForWriting(file, busyTimeout) : openForReading(file, busyTimeout);
}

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
  return !s.step() || s.text(0).empty();
}

constexpr std::string_view kRaceColumns =
    "r.id, r.date, r.meeting_link, r.meeting_name, r.race_no, r.track, r.metres, r.first_tips, r.latest_tips, "
    "r.first_tip_names, r.latest_tip_names, r.scratched, s.placings, s.starters, s.win_dividend, "
    "s.place_dividends";

constexpr std::string_view kDateRange = " WHERE (?1 IS NULL OR r.date >= ?1) AND (?2 IS NULL OR r.date <= ?2)";
constexpr std::string_view kLineOrder = " ORDER BY r.date, r.meeting_name, r.race_no, r.id";

// The result columns from `first` on: placings, starters, win dividend,
// place dividends; nothing when the race has none.
std::optional<RaceResult> resultAt(const Statement& s, int first) {
  if (s.isNull(first)) return std::nullopt;
  RaceResult result;
  std::string error;
  result.placings = parsePlacings(s.text(first), error).value_or(std::vector<std::vector<int>>{});
  result.starters = static_cast<int>(s.integer(first + 1));
  if (!s.isNull(first + 2)) result.winDividend = s.real(first + 2);
  result.placeDividends = numbersIn<double>(s.text(first + 3)).value_or(std::vector<double>{});
  return result;
}

// `names`: the tips' names too, which the report does not need.
RaceLine lineAt(const Statement& s, bool latestTips, bool names = true) {
  RaceLine line;
  line.id = s.integer(0);
  line.date = s.text(1);
  line.meetingLink = s.text(2);
  line.meetingName = s.text(3);
  line.raceNo = static_cast<int>(s.integer(4));
  line.trackName = s.text(5);
  line.metres = static_cast<int>(s.integer(6));
  line.tips = numbersIn<int>(s.text(latestTips ? 8 : 7)).value_or(std::vector<int>{});
  if (names) line.tipNames = namesIn(s.text(latestTips ? 10 : 9));
  line.scratched = numbersIn<int>(s.text(11)).value_or(std::vector<int>{});
  line.result = resultAt(s, 12);
  return line;
}

// Lines sorted by `before`, here rather than in the query (a sort of every
// race there costs more than the query itself); each line moved once.
template <typename Before>
void sortLines(std::vector<RaceLine>& lines, Before before) {
  std::vector<std::size_t> order(lines.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(lines[a], lines[b]); });
  std::vector<RaceLine> sorted;
  sorted.reserve(lines.size());
  for (std::size_t k : order) sorted.push_back(std::move(lines[k]));
  lines = std::move(sorted);
}

// Date, meeting, race: the table of races.
void inLineOrder(std::vector<RaceLine>& lines) {
  sortLines(lines, [](const RaceLine& a, const RaceLine& b) {
    return std::tie(a.date, a.meetingName, a.raceNo, a.id) < std::tie(b.date, b.meetingName, b.raceNo, b.id);
  });
}

// Date alone, as the report's series need; races recorded day by day
// already are.
void inDateOrder(std::vector<RaceLine>& lines) {
  const auto before = [](const RaceLine& a, const RaceLine& b) { return a.date < b.date; };
  if (!std::is_sorted(lines.begin(), lines.end(), before)) sortLines(lines, before);
}

void bindRange(Statement& s, const RecordFilter& filter) {
  s.bind(1, filter.from);
  s.bind(2, filter.to);
}

bool matchesMeeting(const RecordFilter& filter, std::string_view link, std::string_view name) {
  return !filter.meeting || sameMeeting(*filter.meeting, link, name);
}

}  // namespace

std::filesystem::path defaultRecordFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::filesystem::path(data) / "placewise" / "record.sqlite";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".local" / "share" / "placewise" / "record.sqlite";
}

RecordStore::RecordStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                         RecordAccess access)
    : db_(openDatabase(file, busyTimeout, access)) {}

RecordStore::~RecordStore() = default;

const std::filesystem::path& RecordStore::file() const { return db_->file(); }

long long RecordStore::recordRace(const ShownRace& race) {
  const TipNumbers tips = tipNumbers(race.report);
  Transaction transaction(*db_);
  Statement s = db_->prepare(kUpsertRace);
  s.bind(1, race.date).bind(2, toUtf8(race.meetingLink)).bind(3, toUtf8(race.meetingName));
  s.bind(4, std::int64_t{race.raceNo}).bind(5, toUtf8(race.time)).bind(6, toUtf8(race.trackName));
  s.bind(7, toUtf8(race.length)).bind(8, std::int64_t{leadingNumber(race.length)}).bind(9, race.address);
  s.bind(10, race.readAt).bind(11, runnerNumbersText(race.report)).bind(12, scratchedText(race.report));
  s.bind(13, tips.numbers).bind(14, tips.names);
  const bool firstTips = firstTipsToCome(*db_, race);
  s.step();
  const long long id = s.integer(0);
  s.reset();
  const std::string page = toUtf8(race.pageText);
  Statement kept = db_->prepare(kUpsertPage);
  kept.bind(1, std::int64_t{id}).bindBlob(2, packedTips(race.report.tips));
  kept.bindBlob(3, compressed(packedReport(race.report), page)).bind(4, std::int64_t{firstTips});
  kept.bindBlob(5, compressed(page, racePageDictionary()));
  kept.bindBlob(6, compressed(packedRatingInputs(race.report.runners)));
  kept.step();
  transaction.commit();
  return id;
}

bool RecordStore::holds(const ShownRace& race) const {
  Statement s = db_->prepare("SELECT read_at FROM races WHERE date = ?1 AND meeting_link = ?2 AND race_no = ?3");
  s.bind(1, race.date).bind(2, toUtf8(race.meetingLink)).bind(3, std::int64_t{race.raceNo});
  return s.step() && s.integer(0) >= race.readAt;
}

std::optional<RecordedRace> RecordStore::race(long long id) const {
  Statement s = db_->prepare(
      "SELECT r.date, r.meeting_link, r.meeting_name, r.race_no, r.time, r.track, r.length, r.address, "
      "r.first_read_at, r.read_at, p.first_tip_rows, p.report, p.page, s.placings, s.starters, s.win_dividend, "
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
  const std::optional<std::string> report = page ? decompressed(s.blob(11), *page) : std::nullopt;
  const std::optional<RaceReport> unpacked = report ? unpackedReport(*report) : std::nullopt;
  if (!firstTips || !unpacked || !page)
    throw RecordError(RecordError::Kind::Corrupt,
                      "The record file " + db_->file().string() + " is damaged: race " + std::to_string(id) +
                          " cannot be read back.");
  recorded.firstTips = *firstTips;
  race.report = *unpacked;
  race.pageText = fromUtf8(*page);
  recorded.result = resultAt(s, 13);
  return recorded;
}

std::optional<long long> RecordStore::findRace(const std::string& date, const std::string& meeting,
                                               int raceNo) const {
  Statement s = db_->prepare("SELECT id, meeting_link, meeting_name FROM races WHERE date = ?1 AND race_no = ?2");
  s.bind(1, date).bind(2, std::int64_t{raceNo});
  while (s.step())
    if (sameMeeting(meeting, s.text(1), s.text(2))) return s.integer(0);
  return std::nullopt;
}

std::vector<RaceLine> RecordStore::raceLines(const RecordFilter& filter, bool latestTips) const {
  std::vector<RaceLine> lines = unorderedLines(filter, latestTips, true);
  inLineOrder(lines);
  return lines;
}

std::vector<RaceLine> RecordStore::unorderedLines(const RecordFilter& filter, bool latestTips, bool names) const {
  Statement s = db_->prepare("SELECT " + std::string(kRaceColumns) +
                             " FROM races r LEFT JOIN results s ON s.race_id = r.id" + std::string(kDateRange));
  bindRange(s, filter);
  std::vector<RaceLine> lines;
  // Room for every race in the period at once: growing a vector of a
  // hundred thousand lines step by step moves each of them several times.
  Statement count = db_->prepare("SELECT COUNT(*) FROM races r" + std::string(kDateRange));
  bindRange(count, filter);
  if (count.step()) lines.reserve(static_cast<std::size_t>(count.integer(0)));
  while (s.step())
    if (matchesMeeting(filter, s.text(2), s.text(3))) lines.push_back(lineAt(s, latestTips, names));
  return lines;
}

void RecordStore::addResult(long long raceId, const RaceResult& result) {
  Transaction transaction(*db_);
  Statement race = db_->prepare("SELECT runner_numbers, scratched FROM races WHERE id = ?1");
  race.bind(1, std::int64_t{raceId});
  if (!race.step()) throw RecordError(RecordError::Kind::Failed, "No recorded race " + std::to_string(raceId) + ".");
  const std::string refused = resultProblem(result, race.text(0), race.text(1));
  if (!refused.empty()) throw RecordError(RecordError::Kind::Failed, "The result is refused: " + refused + ".");
  race.reset();
  Statement insert = db_->prepare(kInsertResult);
  storeResult(insert, raceId, result);
  transaction.commit();
}

std::vector<RaceWithoutResult> RecordStore::racesWithoutResults(const RecordFilter& filter) const {
  Statement s = db_->prepare(
      "SELECT r.id, r.date, r.meeting_link, r.meeting_name, r.race_no, r.address FROM races r" +
      std::string(kDateRange) + " AND NOT EXISTS (SELECT 1 FROM results s WHERE s.race_id = r.id)" +
      std::string(kLineOrder));
  bindRange(s, filter);
  std::vector<RaceWithoutResult> races;
  while (s.step()) {
    if (!matchesMeeting(filter, s.text(2), s.text(3))) continue;
    races.push_back({s.integer(0), std::string(s.text(1)), fromUtf8(s.text(2)), fromUtf8(s.text(3)),
                     static_cast<int>(s.integer(4)), std::string(s.text(5))});
  }
  return races;
}

RecordReport RecordStore::report(const ReportOptions& options) const {
  std::vector<RaceLine> lines = unorderedLines(options.filter, options.latestTips, false);
  inDateOrder(lines);
  return reportOf(lines, options);
}

RecordReport RecordStore::backtest(const ReportOptions& options, const RatingWeights& weights) const {
  Statement s = db_->prepare("SELECT " + std::string(kRaceColumns) +
                             ", p.rating_inputs FROM races r JOIN results s ON s.race_id = r.id "
                             "JOIN race_pages p ON p.race_id = r.id" +
                             std::string(kDateRange));
  bindRange(s, options.filter);
  std::vector<RaceLine> lines;
  while (s.step()) {
    if (!matchesMeeting(options.filter, s.text(2), s.text(3))) continue;
    RaceLine line = lineAt(s, false, false);
    const std::optional<std::string> inputs = decompressed(s.blob(16));
    const std::optional<std::vector<RunnerRow>> runners = inputs ? unpackedRunners(*inputs) : std::nullopt;
    if (!runners) continue;
    rerate(line, *runners, weights);
    lines.push_back(std::move(line));
  }
  inDateOrder(lines);
  return reportOf(lines, options);
}

ImportSummary RecordStore::importResults(std::string_view csv) {
  Transaction transaction(*db_);
  ResultsImport import(*db_);
  for (const CsvRow& row : resultRows(csv)) import.add(row);
  transaction.commit();
  return import.summary();
}

}  // namespace placewise
