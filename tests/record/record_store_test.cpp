// The record file: a race read back as it was shown, first-shown and latest
// tips, results, failures as typed errors, and two writers at once.
#include "record/record_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "record/record_dates.hpp"

#include "tests/record/record_test_support.hpp"

namespace placewise {
namespace {

using testing::shownRace;
using testing::TemporaryFolder;

class Record : public ::testing::Test {
 protected:
  // Declared before file_ so it is built first, since file_ is made from its path.
  TemporaryFolder folder_{"placewise_record_test"};
  // The "data" folder does not exist yet, so the store must create it when it opens the file.
  std::filesystem::path file_ = folder_.path() / "data" / "record.sqlite";
};

TEST_F(Record, RaceReadBackEqualsWhatWasShown) {
  ShownRace shown = shownRace("2026-12-01", 3);
  // Texts that the packing must carry through untouched.
  shown.report.runners[4].horseName = u"Cl\u00E9o\x1E\x1F\x1B (5)";
  // Tips are computed again after a runner's name changes, so the report stays consistent with its
  // own runners.
  shown.report.tips = computeTips(shown.report.runners, shown.report.breakdown);
  ASSERT_EQ(shown.report.tips.size(), 3u);
  RecordStore store(file_);
  const long long id = store.recordRace(shown);
  const std::optional<RecordedRace> back = store.race(id);
  ASSERT_TRUE(back.has_value());
  const ShownRace& race = back->race;
  EXPECT_EQ(race.date, shown.date);
  EXPECT_EQ(race.meetingLink, shown.meetingLink);
  EXPECT_EQ(race.meetingName, shown.meetingName);
  EXPECT_EQ(race.raceNo, shown.raceNo);
  EXPECT_EQ(race.time, shown.time);
  EXPECT_EQ(race.trackName, shown.trackName);
  EXPECT_EQ(race.length, shown.length);
  EXPECT_EQ(race.address, shown.address);
  EXPECT_EQ(race.readAt, shown.readAt);
  EXPECT_EQ(race.pageText, shown.pageText);
  EXPECT_EQ(race.report.runners, shown.report.runners);
  EXPECT_EQ(race.report.tips, shown.report.tips);
  EXPECT_EQ(race.report.breakdown, shown.report.breakdown);
  // On a race's first recording, its first-shown tips are the tips it was shown with.
  EXPECT_EQ(back->firstTips, shown.report.tips);
  EXPECT_FALSE(back->result.has_value());
  // Masking with perms::all drops any bits outside the permission bits, so only the folder's
  // access is compared: owner only, nothing for group or others.
  EXPECT_EQ(std::filesystem::status(file_.parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A late scratching of the first tip: the race is kept once, its latest
// tips change, and the tips as first shown stay.
TEST_F(Record, ViewingAgainKeepsTheFirstShownTips) {
  RecordStore store(file_);
  const ShownRace first = shownRace("2026-12-01", 3);
  const long long id = store.recordRace(first);
  const std::vector<RaceLine> before = store.raceLines({});
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(before[0].tips.size(), 3u);
  // The same race again, now with the runner that was first tipped given as scratched.
  ShownRace later = shownRace("2026-12-01", 3, {before[0].tips[0]});
  // Ten minutes later, so the first read time and the latest read time can be told apart below.
  later.readAt += 600;
  // Same date, meeting and race number, so the store updates the row it already has and gives back
  // its id.
  EXPECT_EQ(store.recordRace(later), id);

  const RecordedRace back = *store.race(id);
  EXPECT_EQ(back.firstTips, first.report.tips);
  EXPECT_EQ(back.race.report.tips, later.report.tips);
  EXPECT_NE(back.race.report.tips, first.report.tips);
  EXPECT_EQ(back.firstReadAt, first.readAt);
  EXPECT_EQ(back.race.readAt, later.readAt);
  // raceLines gives first-shown tips by default and the latest tips when its second argument is
  // true.
  const std::vector<RaceLine> firstShown = store.raceLines({}), latest = store.raceLines({}, true);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(firstShown[0].tips, before[0].tips);
  EXPECT_NE(latest[0].tips, before[0].tips);
  EXPECT_EQ(latest[0].scratched, std::vector<int>{before[0].tips[0]});
}

// One race on each of three days, all at the same meeting.
TEST_F(Record, FiltersByDateAndMeeting) {
  RecordStore store(file_);
  for (const char* date : {"2026-12-01", "2026-12-02", "2026-12-03"}) store.recordRace(shownRace(date, 1));
  struct Case {
    RecordFilter filter;
    std::size_t races;
  } cases[] = {
      {{}, 3},
      {{"2026-12-02", std::nullopt, std::nullopt}, 2},
      {{"2026-12-02", "2026-12-02", std::nullopt}, 1},
      {{std::nullopt, std::nullopt, "rosehill"}, 3},
      {{std::nullopt, std::nullopt, "m1"}, 3},
      {{std::nullopt, std::nullopt, "Randwick"}, 0},
  };
  // The date filter's from-date names the case in a failure; "-" stands for none.
  for (const Case& c : cases) EXPECT_EQ(store.raceLines(c.filter).size(), c.races) << c.filter.from.value_or("-");
}

// The race has runner 8 scratched, which the refused cases below rely on.
TEST_F(Record, ResultsAreCheckedAgainstTheRace) {
  RecordStore store(file_);
  const long long id = store.recordRace(shownRace("2026-12-01", 1, {8}));
  // Placings are lists of runners; {2, 6} is a dead heat for second, and three place dividends go
  // with the three placed runners.
  RaceResult result{{{4}, {2, 6}}, 7, {3.5}, {1.5, 1.8, 2.0}};
  store.addResult(id, result);
  EXPECT_EQ(store.race(id)->result, result);
  struct Case {
    RaceResult result;
    const char* reason;
  } refused[] = {
      {{{{9}}, 7, {}, {}}, "runner 9 is not in the race"},
      {{{{8}}, 7, {}, {}}, "runner 8 was scratched"},
      {{{{1}, {2}, {3}}, 2, {}, {}}, "starters 2 do not fit"},
      {{{{1}}, 7, {-1.0}, {}}, "the win dividend -1 is not from 1 to 10000"},
      {{{{1}}, 7, {0.5}, {}}, "the win dividend 0.5 is not from 1"},
      {{{{1}}, 7, {std::numeric_limits<double>::infinity()}, {}}, "the win dividend inf is not from 1"},
      {{{{1}}, 7, {1e308}, {}}, "is not from 1 to 10000"},
      {{{{1}, {2}}, 7, {2.0}, {1.2, 20000.0}}, "a place dividend 20000 is not from 1"},
      {{{{1, 2}}, 7, {2.0}, {}}, "a dead heat for the win needs one win dividend for each of its 2 winners"},
      {{{{1}}, 7, {2.0, 3.0}, {}}, "a race with one winner takes one win dividend"},
      {{{{1}, {2}}, 8, {}, {}}, "starters 8 do not fit a race of 7 runners able to start"},
  };
  // Each refused result must throw a RecordError whose message holds the reason; returning
  // normally is a failure.
  for (const Case& c : refused) {
    try {
      store.addResult(id, c.result);
      ADD_FAILURE() << c.reason;
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // No refused result replaced the result already kept.
  EXPECT_EQ(store.race(id)->result, result);
}

// Parent folders are created first, so a file can be put where the store would make its folder.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Holds the file's write lock until destroyed, as another program would.
struct WriteLock {
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so other writers
  // wait on it or fail.
  explicit WriteLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  // Closing with the transaction still open rolls it back and releases the lock.
  ~WriteLock() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

TEST_F(Record, FailuresAreTypedErrors) {
  using Kind = RecordError::Kind;
  // A busy timeout of 100 ms keeps a case that would wait on a lock short.
  const auto recordOne = [](const std::filesystem::path& file) {
    RecordStore store(file, std::chrono::milliseconds(100));
    store.recordRace(shownRace("2026-12-01", 1));
  };
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;
    Kind kind;
  } cases[] = {
      {"not a database", [](const auto& file) { writeFile(file, std::string(8192, 'x')); }, Kind::Corrupt},
      {"a file where the folder should be",
       [](const auto& file) { writeFile(file.parent_path().parent_path() / "data", "x"); }, Kind::CannotOpen},
      {"made by a newer program",
       [](const auto& file) {
         // Creating and destroying a store makes a valid record first, so only the version mark
         // differs.
         RecordStore{file};
         WriteLock lock(file);
         // Sets a schema version above the one the program writes and commits it, releasing the
         // lock.
         sqlite3_exec(lock.db, "PRAGMA user_version = 99; COMMIT", nullptr, nullptr, nullptr);
       },
       Kind::TooNew},
  };
  // Each case starts in its own empty folder, so no case sees another's file.
  for (const Case& c : cases) {
    TemporaryFolder folder("placewise_record_failure");
    const std::filesystem::path file = folder.path() / "data" / "record.sqlite";
    c.prepare(file);
    try {
      recordOne(file);
      ADD_FAILURE() << c.what;
    } catch (const RecordError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
      // The error message must name the folder of the record, whatever the kind of failure.
      EXPECT_NE(std::string(e.what()).find(file.parent_path().string()), std::string::npos) << e.what();
    }
  }
}

std::string journalModeOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  std::string mode = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
  sqlite3_finalize(s);
  sqlite3_close(db);
  return mode;
}

// Files that are not a Placewise record are refused as they are: nothing
// written into them or beside them, whether the record is opened to write
// or to read.
TEST(RecordFile, OnlyAPlacewiseRecordIsOpened) {
  using Kind = RecordError::Kind;
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;
    Kind kind;
  } cases[] = {
      {"a character device", [](const auto& file) { std::filesystem::create_symlink("/dev/null", file); },
       Kind::NotARecord},
      {"a FIFO", [](const auto& file) { mkfifo(file.c_str(), 0600); }, Kind::NotARecord},
      {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }, Kind::NotARecord},
      {"another program's database",
       [](const auto& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       Kind::NotARecord},
      {"a newer Placewise's record",
       [](const auto& file) {
         { RecordStore{file}; }
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         // The mode is set to DELETE so that any switch of journal mode while the file is opened
         // shows up as a changed mode.
         sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 99", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       Kind::TooNew},
  };
  // Every case is tried with both kinds of access, since a read must refuse these files as a write
  // does.
  for (RecordAccess access : {RecordAccess::Write, RecordAccess::Read}) {
    for (const Case& c : cases) {
      TemporaryFolder folder("placewise_record_file");
      const std::filesystem::path file = folder.path() / "record.sqlite";
      c.prepare(file);
      // Mode and size are taken only for regular files; the device, FIFO and folder cases have
      // none to compare.
      const std::string mode = std::filesystem::is_regular_file(file) ? journalModeOf(file) : "";
      const auto before = std::filesystem::is_regular_file(file) ? std::filesystem::file_size(file) : 0;
      try {
        RecordStore store(file, access);
        ADD_FAILURE() << c.what << " was opened";
      } catch (const RecordError& e) {
        EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
      }
      // None of SQLite's side files, journal, write-ahead log or shared memory, may be left beside
      // a refused file.
      for (const char* beside : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(file.string() + beside)) << c.what << beside;
      if (std::filesystem::is_regular_file(file)) {
        EXPECT_EQ(journalModeOf(file), mode) << c.what;
        EXPECT_EQ(std::filesystem::file_size(file), before) << c.what;
      }
    }
  }
}

// Below the path check, SQLite itself is kept from using a descriptor of
// anything but a regular file.
TEST(RecordFile, TheFileLayerRefusesADevice) {
  TemporaryFolder folder("placewise_record_device");
  { RecordStore{folder.path() / "record.sqlite"}; }
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2("/dev/null", &db, SQLITE_OPEN_READWRITE, nullptr);
  // If opening already fails, its error stands for the write, so either refusal passes the check
  // below.
  const int wrote = opened == SQLITE_OK ? sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr) : opened;
  sqlite3_close(db);
  EXPECT_NE(wrote, SQLITE_OK);
}

TEST(RecordFile, ReadingNeverMakesARecord) {
  TemporaryFolder folder("placewise_record_missing");
  const std::filesystem::path file = folder.path() / "data" / "record.sqlite";
  try {
    RecordStore store(file, RecordAccess::Read);
    ADD_FAILURE() << "a missing record was opened";
  } catch (const RecordError& e) {
    EXPECT_EQ(e.kind(), RecordError::Kind::Missing) << e.what();
  }
  // A refused read must not have created the "data" folder either.
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

// An older record, from before records were marked, is taken and marked.
TEST(RecordFile, AnUnmarkedOlderRecordIsTaken) {
  TemporaryFolder folder("placewise_record_unmarked");
  const std::filesystem::path file = folder.path() / "record.sqlite";
  { RecordStore{file}.recordRace(shownRace("2026-12-01", 1)); }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // Clearing the application id makes the file look like a record from before records were marked.
  sqlite3_exec(db, "PRAGMA application_id = 0", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(RecordStore(file, RecordAccess::Read).raceLines({}).size(), 1u);
}

// Another program holds the write lock past the busy timeout: the race is
// refused as a whole and the record is left as it was.
TEST_F(Record, LockedPastTheTimeoutWritesNothing) {
  { RecordStore{file_}.recordRace(shownRace("2026-12-01", 1)); }
  // Opened before the lock is taken, with a short busy timeout so the locked write gives up after
  // about 100 ms.
  RecordStore store(file_, std::chrono::milliseconds(100));
  {
    WriteLock lock(file_);
    try {
      store.recordRace(shownRace("2026-12-01", 2));
      ADD_FAILURE() << "recorded under another program's lock";
    } catch (const RecordError& e) {
      EXPECT_EQ(e.kind(), RecordError::Kind::Locked) << e.what();
    }
  }
  // After the lock is dropped, the first race is still the only one: nothing from the refused
  // write was kept.
  EXPECT_EQ(store.raceLines({}).size(), 1u);
  // The same store records normally once the lock is gone, so the failed write left it usable.
  store.recordRace(shownRace("2026-12-01", 2));
  EXPECT_EQ(store.raceLines({}).size(), 2u);
}

TEST_F(Record, ReadOnlyFolderIsATypedError) {
  // The super-user can write into these folders regardless of permissions, so the refusal cannot
  // happen.
  if (geteuid() == 0) GTEST_SKIP() << "the super-user writes into read-only folders";
  { RecordStore{file_}; }
  // The folder keeps reading and entering but loses writing, and the file becomes read-only, so
  // any write is refused at one step or the other.
  std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
  try {
    RecordStore store(file_);
    store.recordRace(shownRace("2026-12-01", 1));
    ADD_FAILURE() << "recorded into a read-only folder";
  } catch (const RecordError& e) {
    // Which of the two kinds is raised depends on where the write is refused, so either is
    // accepted.
    EXPECT_TRUE(e.kind() == RecordError::Kind::ReadOnly || e.kind() == RecordError::Kind::CannotOpen) << e.what();
  }
  // Write permission is given back so the folder and its file can be removed afterwards.
  std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all);
}

// Two programs record 100 races each at the same time; none is lost.
TEST_F(Record, TwoWritersAtOnceLoseNothing) {
  { RecordStore{file_}; }
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    // Each child process opens its own store on the file, as a separate program would.
    const pid_t pid = fork();
    if (pid == 0) {
      int status = 0;
      try {
        RecordStore store(file_);
        // Each writer uses its own date, so its 100 races never coincide with the other's.
        for (int r = 1; r <= 100; ++r) store.recordRace(shownRace("2026-12-0" + std::to_string(w + 1), r));
      } catch (...) {
        status = 1;
      }
      // _exit leaves the child without running the test framework's exit handlers; the status
      // tells the parent whether any write failed.
      _exit(status);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = -1;
    waitpid(pid, &status, 0);
    // A crash or a nonzero status from either writer fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Both writers' races, 2 times 100, must all be there.
  EXPECT_EQ(RecordStore(file_).raceLines({}).size(), 200u);
}

void execute(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* error = nullptr;
  sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // On success SQLite leaves the error text null; on failure the message is shown.
  EXPECT_EQ(error, nullptr) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

// A kept result that does not read back counts as none: the report names
// the race, and the race is fetched again.
TEST_F(Record, AResultThatCannotBeReadBackIsFetchedAgain) {
  RecordStore store(file_);
  const long long id = store.recordRace(shownRace("2026-12-01", 1));
  // Placings 1, 2 and 3 out of 8 starters, with no dividends.
  store.addResult(id, {{{1}, {2}, {3}}, 8, {}, {}});
  EXPECT_TRUE(store.racesWithoutResults({}).empty());
  // Placings written behind the store's back, which it does not read as a valid result for this
  // race.
  execute(file_, "UPDATE results SET placings = '1 2 3 4 5 6'");
  EXPECT_FALSE(store.race(id)->result.has_value());
  // A result that cannot be read is counted as missing, so the race is listed to fetch again.
  ASSERT_EQ(store.racesWithoutResults({}).size(), 1u);
  const RecordReport report = store.report({});
  EXPECT_EQ(report.racesWithResults, 0);
  // The report lists the race among the unreadable ones instead of counting it as a race with a
  // result.
  ASSERT_EQ(report.unreadable.size(), 1u);
  EXPECT_EQ(report.unreadable[0].raceNo, 1);
}

// A record of the first schema: the race's single win dividend becomes its
// one winner's, names lose the spaces around them, and a meeting recorded
// under its first word takes the whole name another race of its link has.
TEST(RecordFile, AnOlderRecordIsBroughtUpToDate) {
  TemporaryFolder folder("placewise_record_migration");
  const std::filesystem::path file = folder.path() / "record.sqlite";
  // The tables and rows of a version 1 record, written without the store.
  execute(file, R"sql(
CREATE TABLE races (id INTEGER PRIMARY KEY, date TEXT NOT NULL, meeting_link TEXT NOT NULL,
  meeting_name TEXT NOT NULL, race_no INTEGER NOT NULL, time TEXT NOT NULL, track TEXT NOT NULL,
  length TEXT NOT NULL, metres INTEGER NOT NULL, address TEXT NOT NULL, first_read_at INTEGER NOT NULL,
  read_at INTEGER NOT NULL, runner_numbers TEXT NOT NULL, scratched TEXT NOT NULL, first_tips TEXT NOT NULL,
  latest_tips TEXT NOT NULL, first_tip_names TEXT NOT NULL, latest_tip_names TEXT NOT NULL,
  UNIQUE (date, meeting_link, race_no));
CREATE INDEX races_by_day ON races (date, race_no);
CREATE TABLE race_pages (race_id INTEGER PRIMARY KEY REFERENCES races (id) ON DELETE CASCADE,
  first_tip_rows BLOB NOT NULL, report BLOB NOT NULL, page BLOB NOT NULL, rating_inputs BLOB NOT NULL);
CREATE TABLE results (race_id INTEGER PRIMARY KEY REFERENCES races (id) ON DELETE CASCADE,
  placings TEXT NOT NULL, starters INTEGER NOT NULL, win_dividend REAL, place_dividends TEXT NOT NULL);
INSERT INTO races VALUES (1, '2026-10-04', 'm073032', 'Moonee', 1, '11:45', 'MOONEE VALLEY ', '1400m', 1400, '',
  0, 0, '1 2 3 4 5', '', '1 2 3', '1 2 3', '', '');
INSERT INTO races VALUES (2, '2026-10-04', 'm073032', ' Moonee Valley ', 2, '12:25', 'MOONEE VALLEY', '1100m',
  1100, '', 0, 0, '1 2 3 4 5', '', '1 2 3', '1 2 3', '', '');
INSERT INTO results VALUES (1, '2 1 3', 5, 5.5, '1.9 1.2');
INSERT INTO results VALUES (2, '1=2 3', 5, 5.5, '1.9 1.2 1.4');
PRAGMA user_version = 1;
)sql");
  const std::vector<RaceLine> lines = RecordStore(file, RecordAccess::Read).raceLines({});
  ASSERT_EQ(lines.size(), 2u);
  for (const RaceLine& line : lines) {
    // Race 1 was kept under the first word "Moonee" and race 2 with spaces around its name; both
    // end up with the whole name, trimmed.
    EXPECT_EQ(line.meetingName, "Moonee Valley") << line.raceNo;
    EXPECT_EQ(line.trackName, "MOONEE VALLEY") << line.raceNo;
  }
  // The lines are taken to come in race number order: race 1, then race 2.
  EXPECT_EQ(lines[0].result->winDividends, std::vector<double>{5.5});
  // Race 2's placings start with the dead heat "1=2" but keep their one win dividend.
  EXPECT_EQ(lines[1].result->winDividends, std::vector<double>{5.5});
  // That one dividend is not given to runner 2.
  EXPECT_EQ(winDividendOf(*lines[1].result, 2), std::nullopt);
}

// Garbage written over the races table's first page: writing is refused
// before anything is written, and reading says the file is damaged.
TEST(RecordFile, ADamagedFileIsSaidAndNeverWrittenTo) {
  TemporaryFolder folder("placewise_record_damaged");
  const std::filesystem::path file = folder.path() / "record.sqlite";
  {
    RecordStore store(file);
    // Forty races give the races table enough data for damage to its first page to show up.
    for (int r = 1; r <= 40; ++r) store.recordRace(shownRace("2026-12-01", r));
  }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'races'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  const long root = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Page numbers start at 1, so page root starts at (root - 1) times the page size, taken here
    // as 16384 bytes; 64 bytes are written over it starting 8 bytes in.
    bytes.seekp((root - 1) * 16384 + 8);
    bytes << std::string(64, '\xA5');
  }
  // The file's write time is taken after the damage, so any later write by the store would change
  // it.
  const auto before = std::filesystem::last_write_time(file);
  const auto kindOf = [&](const std::function<void()>& action) {
    try {
      action();
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
      return e.kind();
    }
    // An action that throws nothing counts as Failed, which neither check accepts.
    return RecordError::Kind::Failed;
  };
  EXPECT_EQ(kindOf([&] { RecordStore(file).recordRace(shownRace("2026-12-02", 1)); }), RecordError::Kind::Corrupt);
  EXPECT_EQ(kindOf([&] { RecordStore(file, RecordAccess::Read).report({}); }), RecordError::Kind::Corrupt);
  // The refused write changed nothing in the damaged file.
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  const std::filesystem::path wal = file.string() + "-wal";
  // A write-ahead log may remain only if it holds nothing.
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
}

TEST(RecordDates, IsoDates) {
  struct Case {
    const char* text;
    std::optional<std::string> iso;
  } cases[] = {{"2026-12-01", "2026-12-01"}, {"01/12/2026", "2026-12-01"}, {"2026-02-30", std::nullopt},
               {"1/12/2026", std::nullopt},  {"2026-1-01x", std::nullopt}, {"", std::nullopt}};
  // Both forms give the ISO date; a day not in the calendar, a one-digit day, trailing text or an
  // empty text give none.
  for (const Case& c : cases) EXPECT_EQ(isoDate(c.text), c.iso) << c.text;
}

}  // namespace
}  // namespace placewise
