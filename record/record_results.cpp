// The record's results: one typed or fetched, a CSV file of them in one
// transaction, and the races still waiting for one. Every way in is checked
// by resultProblem against the race's runners.
#include <map>

#include "record/database.hpp"
#include "record/record_numbers.hpp"
#include "record/record_rows.hpp"
#include "record/record_store.hpp"
#include "record/result_checks.hpp"
#include "record/results_csv.hpp"
#include "tips/meeting_query.hpp"

namespace placewise {
namespace {

constexpr std::string_view kInsertResult =
    "INSERT OR REPLACE INTO results (race_id, placings, starters, win_dividends, place_dividends) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

// Dividends are stored as numbersText writes them; reset lets the same statement store the next
// row of an import.
void storeResult(Statement& insert, long long raceId, const RaceResult& result) {
  insert.bind(1, std::int64_t{raceId}).bind(2, placingsText(result)).bind(3, std::int64_t{result.starters});
  insert.bind(4, numbersText(result.winDividends)).bind(5, numbersText(result.placeDividends));
  insert.step();
  insert.reset();
}

// Adds the rows of one file inside the caller's transaction; the first bad
// row throws ResultsImportError and the caller's transaction rolls back.
class ResultsImport {
 public:
  // The three statements are prepared once and reused for each row of the file.
  explicit ResultsImport(Database& db)
      : findRace_(db.prepare("SELECT id, meeting_link, meeting_name, runner_numbers, scratched FROM races "
                             "WHERE date = ?1 AND race_no = ?2")),
        findResult_(db.prepare("SELECT placings, starters, win_dividends, place_dividends FROM results "
                               "WHERE race_id = ?1")),
        addResult_(db.prepare(kInsertResult)) {}

  // Checks run in order: the row is read, its race found, the result checked against the race's
  // runners and scratchings, then a race named twice refuses the row; only then is it counted.
  void add(const CsvRow& row) {
    const ResultRow read = resultRowOf(row);
    const Race race = raceOf(read);
    const std::string problem = resultProblem(read.result, race.runners, race.scratched);
    if (!problem.empty()) throw ResultsImportError(row.line, problem);
    // The first line naming each race is kept, so a second row for it, even with the meeting
    // written another way, cites that line.
    const auto [earlier, first] = lineOfRace_.emplace(race.id, row.line);
    if (!first) throw ResultsImportError(row.line, "the same race as line " + std::to_string(earlier->second));
    ++summary_.rows;
    // A row equal to the stored result counts as unchanged and is not written again; each counted
    // row adds one to either added or unchanged.
    if (keptAlready(race.id, read.result)) {
      ++summary_.unchanged;
      return;
    }
    storeResult(addResult_, race.id, read.result);
    ++summary_.added;
  }

  ImportSummary summary() const { return summary_; }

 private:
  struct Race {
    long long id = 0;
    std::string runners, scratched;
  };

  // Several races can share a date and race number; the loop stops at the first whose meeting link
  // or name the row's meeting matches.
  Race raceOf(const ResultRow& row) {
    findRace_.bind(1, row.date).bind(2, std::int64_t{row.raceNo});
    const MeetingQuery query(row.meeting);
    Race race;
    while (race.id == 0 && findRace_.step())
      if (query.matches(findRace_.text(1), findRace_.text(2)))
        race = {findRace_.integer(0), std::string(findRace_.text(3)), std::string(findRace_.text(4))};
    findRace_.reset();
    if (race.id == 0)
      throw ResultsImportError(row.line, "no recorded race " + row.date + " " + quotedField(row.meeting) + " race " +
                                             std::to_string(row.raceNo));
    return race;
  }

  bool keptAlready(long long raceId, const RaceResult& result) {
    findResult_.bind(1, std::int64_t{raceId});
    // True only when a stored row exists and reads back equal to the new result.
    const bool same = findResult_.step() && resultAt(findResult_, 0).result == result;
    findResult_.reset();
    return same;
  }

  Statement findRace_, findResult_, addResult_;
  std::map<long long, int> lineOfRace_;
  ImportSummary summary_;
};

}  // namespace

// The same resultProblem check as an import; storeResult runs only after the race is found and its
// result passes.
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
  // LEFT JOIN keeps races without a results row; the date range is filtered in SQL, the meeting
  // here in the loop.
  Statement s = db_->prepare(
      "SELECT r.id, r.date, r.meeting_link, r.meeting_name, r.race_no, r.address, s.placings, s.starters, "
      "s.win_dividends, s.place_dividends FROM races r LEFT JOIN results s ON s.race_id = r.id" +
      std::string(kDateRange) + std::string(kLineOrder));
  bindRange(s, filter);
  std::vector<RaceWithoutResult> races;
  while (s.step()) {
    // Races whose stored columns read as a result are passed over.
    if (!matchesMeeting(filter, s.text(2), s.text(3)) || resultAt(s, 6).result) continue;
    races.push_back({s.integer(0), std::string(s.text(1)), fromUtf8(s.text(2)), fromUtf8(s.text(3)),
                     static_cast<int>(s.integer(4)), std::string(s.text(5))});
  }
  return races;
}

// commit is reached only after every row has been added, so a throw from add skips it, and the
// whole file goes in as one transaction.
ImportSummary RecordStore::importResults(const ByteSource& source) {
  Transaction transaction(*db_);
  ResultsImport import(*db_);
  CsvRowReader rows(source);
  for (CsvRow row; rows.next(row);) import.add(row);
  transaction.commit();
  return import.summary();
}

// Wraps the text as a byte source for the same import.
ImportSummary RecordStore::importResults(std::string_view csv) { return importResults(bytesOf(csv)); }

}  // namespace placewise
