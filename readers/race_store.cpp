// The race record store: the program's one instance and storeRaceField, which
// files each piece of cell text into a header cell or a runner field.
#include "readers/race_store.hpp"

#include <optional>

namespace placewise {
namespace {

constexpr int kHeaderTable = 1;
constexpr int kRunnerTable = 2;
constexpr int kLastHeaderCell = 11;
constexpr int kLastRunnerField = 9;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Adds one decimal digit to a magnitude, giving up once it can no longer be a
// 16-bit value (the caller then fails the conversion).
std::optional<int> appendDigit(int magnitude, char16_t digit) {
  const int next = magnitude * 10 + (digit - u'0');
  if (next > 100000) return std::nullopt;
  return next;
}

// Whether the fraction digits round the magnitude up, halves going to even.
bool roundsUp(TextView fraction, int magnitude) {
  if (fraction.empty() || fraction[0] < u'5') return false;
  if (fraction[0] > u'5') return true;
  for (char16_t c : fraction.substr(1))
    if (c != u'0') return true;
  return magnitude % 2 == 1;
}

// Reads a 16-bit whole number: spaces around it, an optional sign, digits
// with an optional decimal fraction (rounded to the nearest whole number,
// halves to even). Empty, non-numeric and out-of-range texts have no value.
std::optional<std::int16_t> toInt16(TextView text) {
  const Text trimmed = trimSpaces(text);
  TextView rest = trimmed;
  const bool negative = !rest.empty() && rest[0] == u'-';
  if (!rest.empty() && (rest[0] == u'-' || rest[0] == u'+')) rest.remove_prefix(1);
  int magnitude = 0;
  std::size_t i = 0;
  for (; i < rest.size() && isDigit(rest[i]); ++i) {
    const auto next = appendDigit(magnitude, rest[i]);
    if (!next) return std::nullopt;
    magnitude = *next;
  }
  const std::size_t wholeDigits = i;
  TextView fraction;
  if (i < rest.size() && rest[i] == u'.') {
    fraction = rest.substr(i + 1);
    for (char16_t c : fraction)
      if (!isDigit(c)) return std::nullopt;
    i = rest.size();
  }
  if (i != rest.size() || (wholeDigits == 0 && fraction.empty())) return std::nullopt;
  if (roundsUp(fraction, magnitude)) ++magnitude;
  const int value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// The header cell of a column other than 3, whose text is kept as a number.
Text& headerCell(RaceHeader& header, int columnNo) {
  switch (columnNo) {
    case 1: return header.cell1;
    case 2: return header.cell2;
    case 4: return header.cell4;
    case 5: return header.cell5;
    case 6: return header.cell6;
    case 7: return header.cell7;
    case 8: return header.cell8;
    case 9: return header.cell9;
    case 10: return header.cell10;
    default: return header.cell11;
  }
}

Text& runnerField(RunnerRecord& runner, int field) {
  switch (field) {
    case 1: return runner.runnerNo;
    case 2: return runner.form;
    case 3: return runner.horseNameBarrier;
    case 4: return runner.jockey;
    case 5: return runner.weight;
    case 6: return runner.api;
    case 7: return runner.win;
    case 8: return runner.place;
    default: return runner.stakes;
  }
}

// Files a cell through `put(field)`, which sets the field from it; header
// cell 3 is kept as the number `number()` reads from the cell.
template <typename Put, typename Number>
void storeField(RaceRecordStore& store, int table, int& columnNo, Put put, Number number) {
  if (!keepsRaceField(table, columnNo)) return;
  if (table == kHeaderTable) {
    if (columnNo == 3) {
      const std::optional<std::int16_t> value = number();
      if (!value) throw ScanFailure("race header cell 3 is not a 16-bit whole number");
      store.raceHeader.cell3 = *value;
      return;
    }
    put(headerCell(store.raceHeader, columnNo));
    if (columnNo == kLastHeaderCell) columnNo = 0;
    return;
  }
  if (store.runnerIndex < 0 || store.runnerIndex > kLastRunnerSlot) throw ScanFailure("runner slot outside 0..100");
  put(runnerField(store.runners[static_cast<std::size_t>(store.runnerIndex)], columnNo));
}

}  // namespace

RaceRecordStore& raceStore() {
  static RaceRecordStore store;
  return store;
}

bool keepsRaceField(int table, int columnNo) {
  if (table == kHeaderTable) return columnNo >= 1 && columnNo <= kLastHeaderCell;
  return table == kRunnerTable && columnNo >= 1 && columnNo <= kLastRunnerField;
}

void storeRaceField(RaceRecordStore& store, int table, TextView text, int& columnNo) {
  storeField(
      store, table, columnNo, [text](Text& field) { field.assign(text); }, [text] { return toInt16(text); });
}

void storeRaceFieldBytes(RaceRecordStore& store, int table, std::string_view bytes, int& columnNo) {
  storeField(
      store, table, columnNo, [bytes](Text& field) { fromAnsi(bytes, field); },
      [bytes] { return toInt16(fromAnsi(bytes)); });
}

}  // namespace placewise
