// Rows are read a byte at a time from a buffer the source refills; each
// field of a row is checked in column order, so the reason given is the
// first thing wrong with the row.
#include "record/results_csv.hpp"

#include <algorithm>
#include <cstring>

#include "record/record_dates.hpp"
#include "record/record_guide.hpp"
#include "record/record_numbers.hpp"
#include "tips/table_cells.hpp"

namespace placewise {
namespace {

// Race numbers are read through wholeNumber and accepted from 1 to this.
constexpr int kLargestRaceNo = 99;
// Starter counts are accepted from 1 to this.
constexpr int kLargestStarters = 100;
// These bytes are skipped only when the first fill of the buffer begins with them, so they never
// reach the first field.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The reason is reported at the line where the row starts, even when a quoted field carried the
// row over several lines.
[[noreturn]] void refuse(const CsvRow& row, const std::string& reason) { throw ResultsImportError(row.line, reason); }

// A row whose fields are only spaces and tabs, such as " ,\t,", holds nothing, so next skips it.
bool holdsAnything(const std::vector<std::string>& fields) {
  return std::any_of(fields.begin(), fields.end(),
                     [](const std::string& f) { return f.find_first_not_of(" \t") != std::string::npos; });
}

// Spaces and tabs are cut from both ends. For example, "  ab \t" has start 2 and last 3, giving
// substr(2, 2) = "ab", and an all-blank text gives "".
std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// readRow always starts a row with one field, so front() exists. " Date " and "DATE" both count as
// a header.
bool isHeader(const CsvRow& row) {
  std::string first = trimmed(row.fields.front());
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return first == "date";
}

// The text is accepted only when numbersIn reads exactly one number between 1 and `largest`. So
// "0", "" and a text holding two numbers all give nothing.
std::optional<int> wholeNumber(const std::string& text, int largest) {
  const std::optional<std::vector<int>> numbers = numbersIn<int>(text);
  if (!numbers || numbers->size() != 1 || (*numbers)[0] < 1 || (*numbers)[0] > largest) return std::nullopt;
  return (*numbers)[0];
}

}  // namespace

// The lambda keeps its own copy of the view and drops what it has copied. Once that copy is empty
// it returns 0, which nextByte takes as the end. The text must outlive the source.
ByteSource bytesOf(std::string_view text) {
  return [text](char* into, std::size_t room) mutable {
    const std::size_t n = std::min(room, text.size());
    std::memcpy(into, text.data(), n);
    text.remove_prefix(n);
    return n;
  };
}

ResultsImportError resultsFileTooLarge() { return {1, "the file is larger than 64 MiB"}; }

// The cut is made on the shown text after tableCell, at its first 40 bytes, and then "..." is
// added.
std::string quotedField(std::string_view text) {
  std::string shown = tableCell(fromUtf8(text));
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  return "\"" + shown + "\"";
}

std::string importSummaryLine(const ImportSummary& summary) {
  return "imported " + countOf(summary.rows, "result: ", "results: ") + std::to_string(summary.added) +
         " new or changed, " + std::to_string(summary.unchanged) + " unchanged";
}

// A byte put back in pending_ by readQuoted or readRow is handed out before anything more is read.
bool CsvRowReader::nextByte(char& c) {
  if (pending_) {
    c = *pending_;
    pending_.reset();
    return true;
  }
  if (at_ == filled_) {
    filled_ = source_(buffer_.data(), buffer_.size());
    at_ = 0;
    if (filled_ == 0) return false;
    // This is true only for the first fill that gives any bytes, so a byte order mark is looked
    // for nowhere else.
    const bool start = total_ == 0;
    total_ += filled_;
    // The check comes after the fill is added, so a file of exactly kLargestResultsFile bytes
    // passes and one byte more throws.
    if (total_ > kLargestResultsFile) throw ResultsImportError(line_, "the file is larger than 64 MiB");
    if (start && std::string_view(buffer_.data(), filled_).starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
    // A first fill that held only the byte order mark leaves nothing to hand out, so the next fill
    // is read.
    if (at_ == filled_) return nextByte(c);
  }
  c = buffer_[at_++];
  return true;
}

void CsvRowReader::count(const CsvRow& row) {
  // Field bytes and commas count toward the row's length, but line ends do not. The 65536th byte
  // passes and the 65537th refuses the row.
  if (++rowBytes_ > kLongestResultsRow) refuse(row, "the row is longer than 64 KiB");
}

void CsvRowReader::grow(CsvRow& row, char c) {
  count(row);
  row.fields.back() += c;
}

// A quoted field: up to its closing quote, "" standing for one quote.
void CsvRowReader::readQuoted(CsvRow& row) {
  // An unclosed quote is reported at the line where it opened, not at the end of the file.
  const int startLine = line_;
  for (char c; nextByte(c);) {
    if (c == '"') {
      char after = 0;
      // A quote followed by a second quote stands for one quote. Any other byte after a quote
      // closes the field, and that byte is put back so readRow sees the comma or line end. Bytes
      // after the closing quote join the field, so "ab"c reads as abc.
      const bool more = nextByte(after);
      if (more && after == '"') {
        grow(row, '"');
        continue;
      }
      if (more) pending_ = after;
      return;
    }
    // A line end inside quotes stays in the field but still advances line_, so later rows keep
    // their true lines.
    if (c == '\n') ++line_;
    grow(row, c);
  }
  throw ResultsImportError(startLine, "a quoted field is never closed");
}

// One row, to its line end; false when the file ended before any byte.
bool CsvRowReader::readRow(CsvRow& row) {
  // The row records the line it starts on, and it begins with one empty field so fields.back() is
  // always valid.
  row = {line_, {""}};
  rowBytes_ = 0;
  bool any = false;
  for (char c; nextByte(c);) {
    any = true;
    // A quote opens a quoted field only when the field so far is blank, and any spaces before it
    // are dropped. A quote in mid-field is kept as a plain byte.
    if (c == '"' && trimmed(row.fields.back()).empty()) {
      row.fields.back().clear();
      readQuoted(row);
    } else if (c == ',') {
      count(row);
      row.fields.emplace_back();
    } else if (c == '\n' || c == '\r') {
      char after = 0;
      // CR LF ends one row. A lone CR also ends the row, and the byte after it is put back.
      if (c == '\r' && nextByte(after) && after != '\n') pending_ = after;
      ++line_;
      return true;
    } else {
      grow(row, c);
    }
  }
  // A last row without a line end is still returned. The result is false only when no byte was
  // read at all.
  return any;
}

bool CsvRowReader::next(CsvRow& row) {
  while (readRow(row)) {
    if (!holdsAnything(row.fields)) continue;
    // Only the first row that holds anything can be a header. A later "date" row goes on as data
    // and fails in resultRowOf.
    const bool header = first_ && isHeader(row);
    first_ = false;
    if (!header) return true;
  }
  return false;
}

// The fields are checked in the order placings, starters, win dividends, place dividends.
// parsePlacings writes its own reason into `error`.
std::optional<RaceResult> resultOfFields(const ResultFields& fields, std::string& error) {
  RaceResult result;
  const std::optional<std::vector<std::vector<int>>> placings = parsePlacings(fields.placings, error);
  if (!placings) return std::nullopt;
  result.placings = *placings;
  const std::optional<int> starters = wholeNumber(fields.starters, kLargestStarters);
  if (!starters) {
    error = "starters " + quotedField(fields.starters) + " is not a number of runners";
    return std::nullopt;
  }
  result.starters = *starters;
  const std::optional<std::vector<double>> win = dividendsIn(fields.winDividends);
  if (!win) {
    error = "win dividend " + quotedField(fields.winDividends) +
            " is not a number (a dead heat for the win gives one for each winner, apart by spaces)";
    return std::nullopt;
  }
  result.winDividends = *win;
  const std::optional<std::vector<double>> place = dividendsIn(fields.placeDividends);
  if (!place) {
    error = "place dividends " + quotedField(fields.placeDividends) + " are not numbers apart by spaces";
    return std::nullopt;
  }
  result.placeDividends = *place;
  return result;
}

ResultRow resultRowOf(const CsvRow& row) {
  // The sixth and seventh columns are optional. Counting a trailing comma, "a,b,c,d,e," has six
  // fields.
  if (row.fields.size() < 5 || row.fields.size() > 7)
    refuse(row, "expected 5 to 7 fields (date, meeting, race, placings, starters, win dividends, place "
                "dividends), found " + std::to_string(row.fields.size()));
  ResultRow out;
  out.line = row.line;
  // Either accepted date form is stored as YYYY-MM-DD.
  const std::optional<std::string> date = isoDate(trimmed(row.fields[0]));
  if (!date) refuse(row, "date " + quotedField(row.fields[0]) + " is not a date YYYY-MM-DD or DD/MM/YYYY");
  out.date = *date;
  // The meeting is trimmed but not checked, so it may be empty.
  out.meeting = trimmed(row.fields[1]);
  const std::optional<int> raceNo = wholeNumber(row.fields[2], kLargestRaceNo);
  if (!raceNo) refuse(row, "race " + quotedField(row.fields[2]) + " is not a race number");
  out.raceNo = *raceNo;
  std::string error;
  // Missing dividend columns are passed on as empty text.
  const ResultFields fields{row.fields[3], row.fields[4], row.fields.size() > 5 ? row.fields[5] : "",
                            row.fields.size() > 6 ? row.fields[6] : ""};
  const std::optional<RaceResult> result = resultOfFields(fields, error);
  if (!result) refuse(row, error);
  out.result = *result;
  return out;
}

}  // namespace placewise
