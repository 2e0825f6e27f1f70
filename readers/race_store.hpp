// The race record store: the header cells and runner rows of the race read
// last, written only through storeRaceField.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "readers/text.hpp"

namespace placewise {

// A failure that ends a scan (or a tip computation) at once; what was
// stored before it stays. Callers catch it and go on with their next step.
class ScanFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RaceHeader {
  Text cell1, cell2;
  std::int16_t cell3 = 0;
  Text cell4, cell5, cell6, cell7, cell8, cell9, cell10, cell11;
};

struct RunnerRecord {
  Text runnerNo, form, horseNameBarrier, jockey, weight, api, win, place, stakes;
};

constexpr int kLastRunnerSlot = 100;

struct RaceRecordStore {
  RaceHeader raceHeader;
  std::array<RunnerRecord, kLastRunnerSlot + 1> runners;
  int runnerIndex = 0;
  // The race page scanner's text gathered for a cell split by a link end
  // tag. It lives across scans into this store (only a text piece
  // overwrites it), so scans into separate stores never share it and may
  // run on separate threads.
  Text linkText;
};

// The program's one store; scanners take the store they fill as a parameter.
RaceRecordStore& raceStore();

// Files one piece of cell text. `columnNo` is the scanner's column counter:
// read as the column, and set to 0 after header cell 11 is stored.
// Throws ScanFailure for a cell 3 that is not a 16-bit whole number and for
// a runner cell while runnerIndex lies outside 0..100.
void storeRaceField(RaceRecordStore& store, int table, TextView text, int& columnNo);

// Files code-page bytes as storeRaceField files their text, decoded
// straight into the field's kept storage.
void storeRaceFieldBytes(RaceRecordStore& store, int table, std::string_view bytes, int& columnNo);

// Whether storeRaceField keeps a text for this table and column (header
// cells 1 to 11, runner fields 1 to 9); a text it does not keep changes
// nothing.
bool keepsRaceField(int table, int columnNo);

}  // namespace placewise
