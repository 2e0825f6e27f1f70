// storeRaceField: the mapping of table and column to header cells and runner
// fields, the cell 3 conversion and the runner slot range.
#include <gtest/gtest.h>

#include "readers/race_store.hpp"

namespace placewise {
namespace {

// Column 3 is a null entry because cell3 is an int16 and has no text; callers must never pass 3
// here.
Text headerCell(const RaceHeader& h, int column) {
  const Text* cells[] = {&h.cell1, &h.cell2, nullptr, &h.cell4, &h.cell5, &h.cell6,
                         &h.cell7, &h.cell8, &h.cell9, &h.cell10, &h.cell11};
  return *cells[column - 1];
}

// Fields 1 to 9 in runner-table column order; the index must lie in 1 to 9.
Text runnerField(const RunnerRecord& r, int field) {
  const Text* fields[] = {&r.runnerNo, &r.form, &r.horseNameBarrier, &r.jockey, &r.weight,
                          &r.api,      &r.win,  &r.place,            &r.stakes};
  return *fields[field - 1];
}

// columnNo is passed by reference. Storing cell 11 resets it to 0, ready for the next header row;
// every other text column leaves it unchanged.
TEST(StoreRaceField, HeaderTextCellsAndTheResetAfterCell11) {
  for (int column : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) {
    RaceRecordStore store;
    int columnNo = column;
    const Text text = ascii("cell ") + ascii(std::to_string(column));
    storeRaceField(store, 1, text, columnNo);
    EXPECT_EQ(headerCell(store.raceHeader, column), text) << column;
    EXPECT_EQ(columnNo, column == 11 ? 0 : column) << column;
  }
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and -32768.5 gives
// -32768. Anything past a half rounds away from zero, so 2.51 gives 3. Surrounding spaces, a plus
// sign and leading zeros are accepted.
TEST(StoreRaceField, Cell3ConvertsToA16BitWholeNumber) {
  struct Case {
    const char* text;
    std::int16_t expected;
  } cases[] = {
      {"12", 12},         {" 12 ", 12},      {"+7", 7},        {"-32768", -32768}, {"32767", 32767},
      {"0012", 12},       {"2.5", 2},        {"3.5", 4},       {"2.51", 3},        {"-2.5", -2},
      {"-32768.5", -32768}, {".5", 0},       {"7.", 7},        {"0.49", 0},        {"000000000032767", 32767},
  };
  for (const auto& c : cases) {
    RaceRecordStore store;
    int columnNo = 3;
    storeRaceField(store, 1, ascii(c.text), columnNo);
    EXPECT_EQ(store.raceHeader.cell3, c.expected) << c.text;
  }
}

// Each failure leaves the earlier value 5 in place. Besides empty, non-numeric and out-of-range
// texts, 32767.5 fails because, halves rounding to even, it would give 32768. A thousands comma or
// an exponent is not read either.
TEST(StoreRaceField, Cell3FailsForTextsThatAreNo16BitNumber) {
  const char* cases[] = {"", "  ", "abc", "12a", "1 2", "-", ".", "+-1", "1e3", "32768",
                         "-32769", "32767.5", "99999999999999999999", "1,200"};
  for (const char* text : cases) {
    RaceRecordStore store;
    store.raceHeader.cell3 = 5;
    int columnNo = 3;
    EXPECT_THROW(storeRaceField(store, 1, ascii(text), columnNo), ScanFailure) << text;
    EXPECT_EQ(store.raceHeader.cell3, 5) << text;
  }
}

// Table 2 writes to runners[runnerIndex]; columnNo is not changed for the runner columns 1 to 9.
TEST(StoreRaceField, RunnerFieldsGoToTheCurrentSlot) {
  for (int field = 1; field <= 9; ++field) {
    RaceRecordStore store;
    store.runnerIndex = 7;
    int columnNo = field;
    storeRaceField(store, 2, ascii("v"), columnNo);
    EXPECT_EQ(runnerField(store.runners[7], field), ascii("v")) << field;
    EXPECT_EQ(columnNo, field);
  }
}

// Slots 0 to 100 are writable and 101 or -1 fail. Column 10, 11 or 0 stores nothing, so even slot
// 101 does not fail. The last block confirms that slot 100 really receives the text.
TEST(StoreRaceField, RunnerSlotRange) {
  struct Case {
    int runnerIndex;
    int column;
    bool fails;
  } cases[] = {
      {0, 1, false}, {100, 1, false}, {101, 1, true}, {-1, 9, true},
      {101, 10, false}, {101, 11, false}, {101, 0, false},
  };
  for (const auto& c : cases) {
    RaceRecordStore store;
    store.runnerIndex = c.runnerIndex;
    int columnNo = c.column;
    if (c.fails) {
      EXPECT_THROW(storeRaceField(store, 2, ascii("x"), columnNo), ScanFailure) << c.runnerIndex;
    } else {
      EXPECT_NO_THROW(storeRaceField(store, 2, ascii("x"), columnNo)) << c.runnerIndex;
    }
  }
  RaceRecordStore store;
  store.runnerIndex = 100;
  int columnNo = 1;
  storeRaceField(store, 2, ascii("last"), columnNo);
  EXPECT_EQ(store.runners[100].runnerNo, ascii("last"));
}

// Only table 1 with columns 1 to 11 and table 2 with columns 1 to 9 store anything. Elsewhere
// nothing is written, columnNo is not touched and no cell 3 conversion is tried, so "not a number"
// never throws.
TEST(StoreRaceField, OtherTablesAndColumnsStoreNothing) {
  struct Case {
    int table;
    int column;
  } cases[] = {{0, 1}, {3, 1}, {3, 3}, {-1, 2}, {1, 0}, {1, 12}, {2, 0}, {2, 10}, {1, -1}};
  for (const auto& c : cases) {
    RaceRecordStore store;
    store.runnerIndex = 1;
    int columnNo = c.column;
    EXPECT_NO_THROW(storeRaceField(store, c.table, ascii("not a number"), columnNo));
    EXPECT_EQ(columnNo, c.column);
    EXPECT_TRUE(store.raceHeader.cell1.empty() && store.raceHeader.cell2.empty());
    EXPECT_TRUE(store.runners[1].runnerNo.empty() && store.runners[1].form.empty());
  }
}

}  // namespace
}  // namespace placewise
