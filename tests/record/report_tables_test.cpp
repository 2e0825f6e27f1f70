// The report in words: each strike rate beside the chance that fits it,
// records too small to judge said and greyed, and no figure of an empty
// record or of one race that is not a number.
#include "record/report_tables.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

// `count` races of eight starters (three places) on consecutive days, the
// 1st tip (runner 1) winning each.
std::vector<RaceLine> races(int count, bool withResults = true) {
  std::vector<RaceLine> lines;
  for (int k = 0; k < count; ++k) {
    RaceLine& race = lines.emplace_back();
    race.date = "2026-12-" + std::to_string(k % 28 + 1);
    race.trackName = "ROSEHILL";
    race.metres = 1200;
    race.tips = {1, 2, 3};
    if (withResults) race.result = RaceResult{{{1}, {5}, {6}, {7}}, 8, {2.0}, {1.2, 1.5, 1.8}};
  }
  return lines;
}

const BreakdownRow& rowOf(const std::vector<BreakdownRow>& rows, const std::string& tip) {
  for (const BreakdownRow& row : rows)
    if (row.cells[2] == tip) return row;
  throw std::runtime_error("no row for " + tip);
}

// In eight starters paying three places, one runner places 3 times in 8
// and wins 1 in 8; any of three places 1 - C(5,3)/C(8,3) = 82.1% of the
// time and wins 3 in 8.
TEST(ReportTables, EachStrikeRateBesideTheChanceThatFitsIt) {
  const std::vector<BreakdownRow> rows = breakdownRows(reportOf(races(1), {}));
  const std::vector<BreakdownColumn>& columns = breakdownColumns();
  const auto cell = [&](const BreakdownRow& row, const std::string& title) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].title == title) return row.cells[c];
    return std::string("no column ") + title;
  };
  struct Case {
    const char* tip;
    const char* placed;
    const char* placeChance;
    const char* won;
    const char* winChance;
  } cases[] = {
      {"1st", "100.0% (1/1)", "37.5%", "100.0% (1/1)", "12.5%"},
      {"2nd", "0.0% (0/1)", "37.5%", "0.0% (0/1)", "12.5%"},
      {"Any", "100.0% (1/1)", "82.1%", "100.0% (1/1)", "37.5%"},
  };
  for (const Case& c : cases) {
    const BreakdownRow& row = rowOf(rows, c.tip);
    EXPECT_EQ(cell(row, "Placed"), c.placed) << c.tip;
    EXPECT_EQ(cell(row, "Place chance"), c.placeChance) << c.tip;
    EXPECT_EQ(cell(row, "Won"), c.won) << c.tip;
    EXPECT_EQ(cell(row, "Win chance"), c.winChance) << c.tip;
  }
}

// Below 100 races with results every figure is greyed and says so; from
// 100 none is. Races without results do not count.
TEST(ReportTables, TooFewRacesToJudge) {
  struct Case {
    std::vector<RaceLine> races;
    bool tooFew;
  } cases[] = {{races(99), true}, {races(100), false}, {races(150, false), true}};
  for (const Case& c : cases) {
    const RecordReport report = reportOf(c.races, {});
    for (const SummaryLine& line : summaryLines(report)) {
      const bool figure = !line.figures.empty() && line.label.starts_with("  ");
      if (figure) {
        EXPECT_EQ(line.greyed, c.tooFew) << line.label;
      }
      if (line.figures.empty() && !line.label.empty()) {  // a heading
        EXPECT_EQ(line.label.find(kTooFewRaces) != std::string::npos, c.tooFew) << line.label;
      }
    }
    for (const BreakdownRow& row : breakdownRows(report)) {
      EXPECT_EQ(row.greyed, c.tooFew);
      EXPECT_EQ(row.cells[3].find(kTooFewRaces) != std::string::npos, c.tooFew) << row.cells[3];
    }
  }
}

// No record, one race without a result, one with: every cell and line is
// a figure or "-", never nan or inf, and every row has every column.
TEST(ReportTables, EmptyAndOneRaceReadWithoutNaN) {
  for (const std::vector<RaceLine>& record : {races(0), races(1, false), races(1)}) {
    const RecordReport report = reportOf(record, {});
    std::vector<std::string> texts;
    for (const SummaryLine& line : summaryLines(report)) texts.push_back(line.figures);
    for (const BreakdownRow& row : breakdownRows(report)) {
      EXPECT_EQ(row.cells.size(), breakdownColumns().size());
      texts.insert(texts.end(), row.cells.begin(), row.cells.end());
    }
    for (const std::string& text : texts)
      for (const char* bad : {"nan", "inf", "NaN"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace placewise
