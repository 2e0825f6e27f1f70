// Results CSV files: RFC 4180 rows (quoted fields, CR LF or LF line ends),
// an optional header row, then one race a row: date, meeting, race,
// placings, starters, and optionally win dividends and place dividends.
// A file is read row by row from a source of bytes, so a bad row is found
// without reading what follows it, and memory does not grow with the file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_store.hpp"

namespace placewise {

// The bytes of `text`, as a source.
ByteSource bytesOf(std::string_view text);

// The largest results file imported, and the longest row in it.
constexpr std::size_t kLargestResultsFile = 64u << 20;
constexpr std::size_t kLongestResultsRow = 64u << 10;
ResultsImportError resultsFileTooLarge();

struct CsvRow {
  int line = 0;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// The rows of a file that hold anything, without a header row (one whose
// first field is "date" in any letter case). Throws ResultsImportError for a
// quote left open, a row longer than kLongestResultsRow, or a file larger
// than kLargestResultsFile, at the line where it is found.
class CsvRowReader {
 public:
  explicit CsvRowReader(ByteSource source) : source_(std::move(source)) {}
  // The next row into `row`; false at the end of the file.
  bool next(CsvRow& row);

 private:
  bool nextByte(char& c);
  bool readRow(CsvRow& row);
  void readQuoted(CsvRow& row);
  void count(const CsvRow& row);
  void grow(CsvRow& row, char c);

  ByteSource source_;
  std::vector<char> buffer_ = std::vector<char>(64u << 10);
  std::size_t at_ = 0, filled_ = 0, total_ = 0, rowBytes_ = 0;
  int line_ = 1;
  bool first_ = true;
  std::optional<char> pending_;
};

// The fields of a result as a row or a person writes them: placings ("4 7
// 1 9", "4 7=1"), starters, and optionally the win dividends (one for each
// winner, apart by spaces) and the place dividends apart by spaces (either
// may be empty). Nothing, with the reason in `error`, for the first field
// that cannot be read.
struct ResultFields {
  std::string placings, starters, winDividends, placeDividends;
};
std::optional<RaceResult> resultOfFields(const ResultFields& fields, std::string& error);

// A row read as the result of the race it names. Throws ResultsImportError
// for the first field of the row that cannot be read.
struct ResultRow {
  int line = 0;
  std::string date;  // YYYY-MM-DD
  std::string meeting;
  int raceNo = 0;
  RaceResult result;
};
ResultRow resultRowOf(const CsvRow& row);

// A text from a file as a refusal quotes it: cut to 40 characters, with
// control characters made visible, so it cannot drive the terminal.
std::string quotedField(std::string_view text);

// "imported 12 results: 10 new or changed, 2 unchanged"
std::string importSummaryLine(const ImportSummary& summary);

}  // namespace placewise
