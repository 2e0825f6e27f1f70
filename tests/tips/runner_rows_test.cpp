// The name part and barrier part of a runner's "Horse Name (Barrier)" text.
#include "tips/runner_rows.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

// The name stops before a mark such as "(NZ)" and loses trailing spaces; malformed texts (no
// brackets, empty brackets, no closing bracket, nothing but a barrier, empty) still split without
// failing, and these cases pin the exact characters each one gives.
TEST(RunnerRow, SplitsNameAndBarrier) {
  struct Case {
    const char* horseNameBarrier;
    const char* name;
    const char* barrier;
  } cases[] = {
      {"NAME  (5)", "NAME", "5"},
      {"NAME  (12)", "NAME", "12"},
      {"NAME (NZ)  (14)", "NAME", "14"},
      {"NAME ONE", "NAME ONE", "N"},
      {"NAME X", "NAME X", "X"},
      {"NAME  ()", "NAME", "("},
      {"NAME  (12", "NAME", "1"},
      {"(7)", "", "7"},
      {"NAME ", "NAME", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    RunnerRecord record;
    record.horseNameBarrier = ascii(c.horseNameBarrier);
    RunnerRow row;
    assignRunnerRow(row, record);
    // namePart on the record's text must agree with the name the row was given.
    EXPECT_EQ(namePart(record.horseNameBarrier), ascii(c.name)) << c.horseNameBarrier;
    EXPECT_EQ(row.horseName, ascii(c.name)) << c.horseNameBarrier;
    EXPECT_EQ(row.barrier, ascii(c.barrier)) << c.horseNameBarrier;
  }
}

TEST(RunnerRow, TakesTheOtherColumnsAsStored) {
  RunnerRecord record;
  record.runnerNo = u"4 scr";
  record.form = u"x3211";
  record.horseNameBarrier = u"ÉCLAIR (FR)  (9)";
  record.jockey = u" J Smith ";
  record.weight = u"54.5";
  record.api = u"1.2";
  // The jockey keeps its spaces and the row text its "scr", and the api column has no place in the
  // row.
  const RunnerRow expected{u"4 scr", u"x3211", u"ÉCLAIR", u" J Smith ", u"54.5", u"9"};
  EXPECT_EQ(runnerRow(record), expected);
}

}  // namespace
}  // namespace placewise
