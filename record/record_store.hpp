// The record: every race whose tips were shown, kept in one SQLite file per
// user, with the results of the races and the report over them. The window
// and placewise-cli both write to it, possibly at once: every unit of work
// (a race, an imported file) is one transaction, and a writer that finds the
// file busy waits up to the busy timeout before it gives up.
//
// Every failure is a RecordError whose text is the one notice a caller
// shows; recording must never cost the tips, so callers catch it and go on.
// A RecordStore is one connection: use it from one thread at a time (open
// one per thread to write from several).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "readers/text.hpp"
#include "record/report.hpp"
#include "record/results.hpp"
#include "tips/race_report.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {

// Whether a command changes the record or only reads it. ReadUnchanging
// reads a file that nothing can change meanwhile (its folder cannot be
// written), without the files a reader shares with writers.
enum class RecordAccess { Write, Read, ReadUnchanging };

class RecordError : public std::runtime_error {
 public:
  enum class Kind {
    CannotOpen,  // no such folder, or it cannot be made
    Locked,      // another program held the file past the busy timeout
    Corrupt,     // not a database, or a damaged one
    ReadOnly,    // the file or its folder cannot be written
    Full,        // the disk is full
    TooNew,      // made by a newer Placewise
    Missing,     // there is no record yet (reading only)
    NotARecord,  // not a regular file, or another program's database
    Failed,      // any other failure of the database
  };
  RecordError(Kind kind, const std::string& notice) : std::runtime_error(notice), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// A row of a results CSV file that was refused; nothing of the file was kept.
class ResultsImportError : public std::runtime_error {
 public:
  ResultsImportError(int line, const std::string& reason)
      : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

// $XDG_DATA_HOME/placewise/record.sqlite, else ~/.local/share/placewise/.
std::filesystem::path defaultRecordFile();

// Fills `into` with up to `room` bytes of a file and returns how many; 0 at
// the end. Throws std::runtime_error when the file cannot be read.
using ByteSource = std::function<std::size_t(char* into, std::size_t room)>;

// A race as its tips were shown.
struct ShownRace {
  std::string date;  // YYYY-MM-DD, the race day
  Text meetingLink, meetingName;
  int raceNo = 0;
  Text time, trackName, length;  // as the race list shows them ("13:05", "ROSEHILL", "1200m")
  std::string address;           // the race form page's address
  std::int64_t readAt = 0;       // when the page was read, seconds since 1970 UTC
  Text pageText;                 // the page as scanned; kept compressed
  RaceReport report;             // runners, tips and breakdown as shown
};

// A recorded race read back: its latest state, and the tips as first shown.
struct RecordedRace {
  long long id = 0;
  ShownRace race;
  std::vector<TipRow> firstTips;
  std::int64_t firstReadAt = 0;
  std::optional<RaceResult> result;
};

// A recorded race that has no result yet, for fetching one.
struct RaceWithoutResult {
  long long id = 0;
  std::string date;
  Text meetingLink, meetingName;
  int raceNo = 0;
  std::string address;
};

struct ImportSummary {
  int rows = 0;       // result rows read
  int added = 0;      // results new or changed
  int unchanged = 0;  // already recorded exactly so
};

class Database;

class RecordStore {
 public:
  // Opens the record. To write: makes its folder (0700) and the file when
  // missing, and brings an older file's tables up to date. To read: never
  // makes or changes anything, and a missing record is a RecordError of
  // kind Missing (an older file is still brought up to date first). Only a
  // regular file marked as a Placewise record is taken, and one made by a
  // newer Placewise is refused before anything in it is changed.
  explicit RecordStore(const std::filesystem::path& file,
                       std::chrono::milliseconds busyTimeout = std::chrono::seconds(5),
                       RecordAccess access = RecordAccess::Write);
  RecordStore(const std::filesystem::path& file, RecordAccess access)
      : RecordStore(file, std::chrono::seconds(5), access) {}
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Keeps a race as shown: the first time with its tips as first shown,
  // after that its latest state (a late scratching changes the tips) while
  // the first-shown tips stay. A race is known by its date, meeting link and
  // race number. Returns the race's id.
  long long recordRace(const ShownRace& race);

  // Whether the record holds the race as shown, or a later view of it.
  bool holds(const ShownRace& race) const;

  std::optional<RecordedRace> race(long long id) const;
  // The race of `date`, meeting (link or name, any letter case) and number.
  std::optional<long long> findRace(const std::string& date, const std::string& meeting, int raceNo) const;

  // The link of the meeting named `name` (any letter case) on `date`, when
  // the record knows exactly one.
  std::optional<std::string> linkOfMeeting(const std::string& date, const std::string& name) const;

  // The race lines in the filter, in date order (then meeting, then race);
  // with `latestTips` the tips as last shown.
  std::vector<RaceLine> raceLines(const RecordFilter& filter, bool latestTips = false) const;

  // Sets (or replaces) a race's result. Refused with a RecordError of kind
  // Failed, saying why, when it cannot be the race's (see resultProblem).
  void addResult(long long raceId, const RaceResult& result);

  // Results CSV (see the README): a header line, then date, meeting, race,
  // placings, starters and optionally win dividends and place dividends,
  // read row by row. The whole file or nothing: the first bad row throws
  // ResultsImportError, and nothing after it is read.
  ImportSummary importResults(const ByteSource& source);
  ImportSummary importResults(std::string_view csv);

  // The races in the filter without a result, or with one kept that cannot
  // be read back: those are fetched again.
  std::vector<RaceWithoutResult> racesWithoutResults(const RecordFilter& filter) const;

  RecordReport report(const ReportOptions& options) const;

  // The report with every race that has a result re-rated from its kept
  // runners under `weights`: the tips the engine would have given.
  RecordReport backtest(const ReportOptions& options, const RatingWeights& weights) const;

  const std::filesystem::path& file() const;

 private:
  std::vector<RaceLine> unorderedLines(const RecordFilter& filter, bool latestTips, bool names) const;

  std::unique_ptr<Database> db_;
};

}  // namespace placewise
