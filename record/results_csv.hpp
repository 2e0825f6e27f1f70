// Results CSV files: RFC 4180 rows (quoted fields, CR LF or LF line ends),
// an optional header row, then one race a row: date, meeting, race,
// placings, starters, and optionally win dividend and place dividends.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/database.hpp"
#include "record/record_store.hpp"

namespace placewise {

struct CsvRow {
  int line = 0;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// The largest results file imported; a larger one is refused whole with
// resultsFileTooLarge().
constexpr std::size_t kLargestResultsFile = 64u << 20;
ResultsImportError resultsFileTooLarge();

// The rows of `csv` that hold anything, without a header row (one whose
// first field is "date" in any letter case). Throws ResultsImportError for
// a quote left open or a file too large to be a results file.
std::vector<CsvRow> resultRows(std::string_view csv);

// The fields of a result as a row or a person writes them: placings ("4 7
// 1 9", "4 7=1"), starters, and optionally the win dividend and the place
// dividends apart by spaces (either may be empty). Nothing, with the reason
// in `error`, for the first field that cannot be read.
struct ResultFields {
  std::string placings, starters, winDividend, placeDividends;
};
std::optional<RaceResult> resultOfFields(const ResultFields& fields, std::string& error);

// "imported 12 results: 10 new or changed, 2 unchanged"
std::string importSummaryLine(const ImportSummary& summary);

constexpr std::string_view kInsertResult =
    "INSERT OR REPLACE INTO results (race_id, placings, starters, win_dividend, place_dividends) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

// Runs kInsertResult, prepared in `insert`, for one result.
void storeResult(Statement& insert, long long raceId, const RaceResult& result);

// Adds the rows of one file inside the caller's transaction; the first bad
// row throws ResultsImportError and the caller's transaction rolls back.
class ResultsImport {
 public:
  explicit ResultsImport(Database& db);
  void add(const CsvRow& row);
  ImportSummary summary() const { return summary_; }

 private:
  struct Race {
    long long id = 0;
    std::string runners, scratched;
  };
  Race raceOf(const CsvRow& row, const std::string& date);

  Statement findRace_, findResult_, addResult_;
  std::map<long long, int> lineOfRace_;
  ImportSummary summary_;
};

}  // namespace placewise
