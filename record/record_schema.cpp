// Migrations and the opening of the record file.
#include "record/record_schema.hpp"

#include <mutex>
#include <set>
#include <string>

#include "record/record_store.hpp"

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
    // Each dead-heater for the win keeps its own win dividend. A result kept
    // before had one for the race, the first-listed winner's: it stays that
    // winner's, and a dead heat's other winners are left without one.
    R"sql(
ALTER TABLE results ADD COLUMN win_dividends TEXT NOT NULL DEFAULT '';
UPDATE results SET win_dividends = CAST(win_dividend AS TEXT) WHERE win_dividend IS NOT NULL;
ALTER TABLE results DROP COLUMN win_dividend;
)sql",
    // Names as the pages give them: no spaces around, and a meeting recorded
    // under the first word of its name takes its whole name where another
    // race of the same link has it.
    R"sql(
UPDATE races SET meeting_name = trim(meeting_name), track = trim(track), time = trim(time), length = trim(length);
UPDATE OR IGNORE races SET meeting_link = trim(meeting_link);
UPDATE races SET meeting_name = (
  SELECT whole.meeting_name FROM races AS whole
  WHERE whole.meeting_link = races.meeting_link
    AND substr(whole.meeting_name, 1, length(races.meeting_name) + 1) = races.meeting_name || ' '
  ORDER BY whole.id LIMIT 1)
WHERE instr(meeting_name, ' ') = 0 AND meeting_name <> '' AND EXISTS (
  SELECT 1 FROM races AS whole
  WHERE whole.meeting_link = races.meeting_link
    AND substr(whole.meeting_name, 1, length(races.meeting_name) + 1) = races.meeting_name || ' ');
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

RecordError noRecordYet(const std::filesystem::path& file) {
  return RecordError(RecordError::Kind::Missing, "There is no record yet (" + file.string() + ").");
}

// The record is a regular file or none yet. The file layer checks the
// descriptor SQLite opens as well; this gives the plain reason first.
void checkFileKind(const std::filesystem::path& file, RecordAccess access) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (access == RecordAccess::Read) throw noRecordYet(file);
    return;
  }
  if (!error && status.type() != std::filesystem::file_type::regular)
    refuse(RecordError::Kind::NotARecord, file, "is not a regular file");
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

// A damaged file is never written to: before the first write of this
// process to a file, SQLite checks the file's structure whole.
void checkWholeOnce(Database& db) {
  static std::mutex mutex;
  static std::set<std::string> checked;
  const std::string key = std::filesystem::absolute(db.file()).lexically_normal().string();
  {
    std::lock_guard lock(mutex);
    if (checked.count(key)) return;
  }
  Statement check = db.prepare("PRAGMA quick_check(1)");
  const std::string outcome = check.step() ? std::string(check.text(0)) : std::string("no answer");
  if (outcome != "ok")
    refuse(RecordError::Kind::Corrupt, db.file(), "is damaged (" + outcome + "); nothing was written to it");
  std::lock_guard lock(mutex);
  checked.insert(key);
}

std::unique_ptr<Database> openForWriting(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
  makeFolder(file);
  checkFileKind(file, RecordAccess::Write);
  auto db = std::make_unique<Database>(file, busyTimeout, RecordAccess::Write);
  // A race takes about 1.7 KB: pages of 16 KB hold nine of them where the
  // default 4 KB would hold two and leave the rest empty. It only applies
  // to a new file, before its first table.
  if (isNewRecord(*db)) db->exec("PRAGMA page_size = 16384");
  else checkWholeOnce(*db);
  db->exec("PRAGMA journal_mode = WAL");
  db->exec("PRAGMA synchronous = NORMAL");
  db->exec("PRAGMA foreign_keys = ON");
  migrate(*db);
  return db;
}

// A reader of a record made before the latest schema brings it up to date
// first, as a writer, and reads through that connection.
// A record in a folder that cannot be written: SQLite cannot make the files
// a reader shares with writers beside it, and no writer can make them
// either, so without a write-ahead log beside it the file cannot change while
// it is read, and it is read as such. Any other record is read as usual.
std::unique_ptr<Database> readerOf(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
  auto db = std::make_unique<Database>(file, busyTimeout, RecordAccess::Read);
  try {
    if (isNewRecord(*db)) throw noRecordYet(file);
    return db;
  } catch (const RecordError& error) {
    std::error_code ignored;
    if (error.kind() != RecordError::Kind::ReadOnly || std::filesystem::exists(file.string() + "-wal", ignored)) throw;
  }
  db = std::make_unique<Database>(file, busyTimeout, RecordAccess::ReadUnchanging);
  isNewRecord(*db);
  return db;
}

std::unique_ptr<Database> openForReading(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
  checkFileKind(file, RecordAccess::Read);
  auto db = readerOf(file, busyTimeout);
  if (userVersion(*db) < kSchemaVersion || db->number("PRAGMA application_id") != kApplicationId) {
    db.reset();
    return openForWriting(file, busyTimeout);
  }
  return db;
}

}  // namespace

std::unique_ptr<Database> openRecord(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                                     RecordAccess access) {
  return access == RecordAccess::Write ? openForWriting(file, busyTimeout) : openForReading(file, busyTimeout);
}

}  // namespace placewise
