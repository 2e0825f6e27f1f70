// Each field of a row is checked in column order, so the reason given is
// the first thing wrong with the row.
#include "record/results_csv.hpp"

#include "record/record_guide.hpp"
#include "record/record_text.hpp"

namespace placewise {
namespace {

constexpr int kLargestRaceNo = 99;
constexpr int kLargestStarters = 100;

[[noreturn]] void refuse(const CsvRow& row, const std::string& reason) { throw ResultsImportError(row.line, reason); }

// A quoted field: up to its closing quote, "" standing for one quote.
std::size_t readQuoted(std::string_view csv, std::size_t p, std::string& field, int& line, int startLine) {
  for (++p; p < csv.size(); ++p) {
    if (csv[p] == '"') {
      if (p + 1 < csv.size() && csv[p + 1] == '"') {
        field += '"';
        ++p;
        continue;
      }
      return p + 1;
    }
    if (csv[p] == '\n') ++line;
    field += csv[p];
  }
  throw ResultsImportError(startLine, "a quoted field is never closed");
}

bool holdsAnything(const std::vector<std::string>& fields) {
  for (const std::string& f : fields)
    if (f.find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool isHeader(const CsvRow& row) {
  std::string first = trimmed(row.fields.front());
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return first == "date";
}

std::optional<int> wholeNumber(const std::string& text, int largest) {
  const std::optional<std::vector<int>> numbers = numbersIn<int>(text);
  if (!numbers || numbers->size() != 1 || (*numbers)[0] < 1 || (*numbers)[0] > largest) return std::nullopt;
  return (*numbers)[0];
}

std::string quotedField(const std::string& text) { return "\"" + text.substr(0, 40) + "\""; }

}  // namespace

std::string importSummaryLine(const ImportSummary& summary) {
  return "imported " + countOf(summary.rows, "result: ", "results: ") + std::to_string(summary.added) +
         " new or changed, " + std::to_string(summary.unchanged) + " unchanged";
}

void storeResult(Statement& insert, long long raceId, const RaceResult& result) {
  std::string dividends;
  for (double d : result.placeDividends) dividends += (dividends.empty() ? "" : " ") + numberText(d);
  insert.bind(1, std::int64_t{raceId}).bind(2, placingsText(result)).bind(3, std::int64_t{result.starters});
  insert.bind(4, result.winDividend).bind(5, std::string_view(dividends));
  insert.step();
  insert.reset();
}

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
  if (!trimmed(fields.winDividend).empty()) {
    const std::optional<std::vector<double>> win = numbersIn<double>(trimmed(fields.winDividend));
    if (!win || win->size() != 1) {
      error = "win dividend " + quotedField(fields.winDividend) + " is not a number";
      return std::nullopt;
    }
    result.winDividend = (*win)[0];
  }
  const std::optional<std::vector<double>> place = numbersIn<double>(fields.placeDividends);
  if (!place) {
    error = "place dividends " + quotedField(fields.placeDividends) + " are not numbers apart by spaces";
    return std::nullopt;
  }
  result.placeDividends = *place;
  return result;
}

ResultsImportError resultsFileTooLarge() { return {1, "the file is larger than 64 MiB"}; }

std::vector<CsvRow> resultRows(std::string_view csv) {
  if (csv.size() > kLargestResultsFile) throw resultsFileTooLarge();
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  std::vector<CsvRow> rows;
  CsvRow row{1, {""}};
  int line = 1;
  std::size_t p = 0;
  auto endRow = [&] {
    if (holdsAnything(row.fields) && !(rows.empty() && isHeader(row))) rows.push_back(std::move(row));
    row = {line, {""}};
  };
  while (p < csv.size()) {
    const char c = csv[p];
    if (c == '"' && trimmed(row.fields.back()).empty()) {
      row.fields.back().clear();
      p = readQuoted(csv, p, row.fields.back(), line, line);
    } else if (c == ',') {
      row.fields.emplace_back();
      ++p;
    } else if (c == '\n' || c == '\r') {
      p += (c == '\r' && p + 1 < csv.size() && csv[p + 1] == '\n') ? 2 : 1;
      ++line;
      endRow();
    } else {
      row.fields.back() += c;
      ++p;
    }
  }
  endRow();
  return rows;
}

ResultsImport::ResultsImport(Database& db)
    : findRace_(db.prepare("SELECT id, meeting_link, meeting_name, runner_numbers, scratched FROM races "
                           "WHERE date = ?1 AND race_no = ?2")),
      findResult_(db.prepare("SELECT placings, starters, win_dividend, place_dividends FROM results "
                             "WHERE race_id = ?1")),
      addResult_(db.prepare(kInsertResult)) {}

ResultsImport::Race ResultsImport::raceOf(const CsvRow& row, const std::string& date) {
  const std::optional<int> raceNo = wholeNumber(row.fields[2], kLargestRaceNo);
  if (!raceNo) refuse(row, "race " + quotedField(row.fields[2]) + " is not a race number");
  const std::string meeting = trimmed(row.fields[1]);
  findRace_.bind(1, date).bind(2, std::int64_t{*raceNo});
  Race race;
  while (findRace_.step()) {
    if (!sameMeeting(meeting, findRace_.text(1), findRace_.text(2))) continue;
    race = {findRace_.integer(0), std::string(findRace_.text(3)), std::string(findRace_.text(4))};
    break;
  }
  findRace_.reset();
  if (race.id == 0)
    refuse(row, "no recorded race " + date + " " + quotedField(meeting) + " race " + std::to_string(*raceNo));
  return race;
}

void ResultsImport::add(const CsvRow& row) {
  if (row.fields.size() < 5 || row.fields.size() > 7)
    refuse(row, "expected 5 to 7 fields (date, meeting, race, placings, starters, win dividend, place "
                "dividends), found " + std::to_string(row.fields.size()));
  const std::optional<std::string> date = isoDate(trimmed(row.fields[0]));
  if (!date) refuse(row, "date " + quotedField(row.fields[0]) + " is not a date YYYY-MM-DD or DD/MM/YYYY");
  const Race race = raceOf(row, *date);
  std::string error;
  const ResultFields fields{row.fields[3], row.fields[4], row.fields.size() > 5 ? row.fields[5] : "",
                            row.fields.size() > 6 ? row.fields[6] : ""};
  const std::optional<RaceResult> parsed = resultOfFields(fields, error);
  if (!parsed) refuse(row, error);
  const RaceResult& result = *parsed;
  const std::string problem = resultProblem(result, race.runners, race.scratched);
  if (!problem.empty()) refuse(row, problem);
  const auto [earlier, first] = lineOfRace_.emplace(race.id, row.line);
  if (!first) refuse(row, "the same race as line " + std::to_string(earlier->second));
  ++summary_.rows;
  findResult_.bind(1, std::int64_t{race.id});
  const bool same = findResult_.step() && findResult_.text(0) == placingsText(result) &&
                    findResult_.integer(1) == result.starters &&
                    (findResult_.isNull(2) ? !result.winDividend : result.winDividend == findResult_.real(2)) &&
                    numbersIn<double>(findResult_.text(3)).value_or(std::vector<double>{}) == result.placeDividends;
  findResult_.reset();
  if (same) {
    ++summary_.unchanged;
    return;
  }
  storeResult(addResult_, race.id, result);
  ++summary_.added;
}

}  // namespace placewise
