// Placings, place terms and the results CSV import.
#include "record/results.hpp"

#include <gtest/gtest.h>

#include "record/record_store.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise {
namespace {

using Groups = std::vector<std::vector<int>>;

TEST(Results, Placings) {
  struct Case {
    const char* text;
    std::optional<Groups> groups;
    int placeOfSeven;
  } cases[] = {
      {"4 7 1 9", Groups{{4}, {7}, {1}, {9}}, 2},
      {"4 7=1", Groups{{4}, {7, 1}}, 2},
      {" 7=1  4 ", Groups{{7, 1}, {4}}, 1},
      {"1 2 3 4=7", Groups{{1}, {2}, {3}, {4, 7}}, 4},
      {"1 2 3 4 7", std::nullopt, 0},
      {"4 x 1", std::nullopt, 0},
      {"4 7=", std::nullopt, 0},
      {"4 7 4", std::nullopt, 0},
      {"0 1", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto groups = parsePlacings(c.text, error);
    EXPECT_EQ(groups, c.groups) << c.text;
    EXPECT_EQ(error.empty(), c.groups.has_value()) << c.text;
    if (!groups) continue;
    const RaceResult result{*groups, 10, {}, {}};
    EXPECT_EQ(finishingPlace(result, 7), c.placeOfSeven) << c.text;
    std::string again;
    EXPECT_EQ(parsePlacings(placingsText(result), again), groups) << c.text;
  }
}

TEST(Results, PlaceTerms) {
  struct Case {
    int starters;
    int places, placesWithFour;
  } cases[] = {{1, 1, 1}, {4, 1, 1}, {5, 2, 2}, {7, 2, 2}, {8, 3, 3}, {15, 3, 3}, {16, 3, 4}, {24, 3, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(placesPaid(c.starters, {}), c.places) << c.starters;
    EXPECT_EQ(placesPaid(c.starters, {true}), c.placesWithFour) << c.starters;
    EXPECT_EQ(paysPlaces(c.starters, {}), c.places > 1) << c.starters;
  }
  EXPECT_NE(placeTermsText({true}).find("4 places for 16 or more"), std::string::npos);
}

class ResultsImport : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 1; r <= 2; ++r) store_.recordRace(testing::shownRace("2026-12-01", r, {8}));
  }
  std::optional<RaceResult> resultOf(int raceNo) {
    return store_.race(*store_.findRace("2026-12-01", "Rosehill", raceNo))->result;
  }

  testing::TemporaryFolder folder_{"placewise_results_test"};
  RecordStore store_{folder_.path() / "record.sqlite"};
};

constexpr const char* kHeader = "date,meeting,race,placings,starters,win dividend,place dividends\r\n";
constexpr const char* kGoodRow = "2026-12-01,Rosehill,1,4 2=6 1,7,3.5,1.5 1.8 2\r\n";

// Each file has a good row on line 2 and a bad one on line 3: the bad row
// is named with its line, and nothing of the file is kept.
TEST_F(ResultsImport, BadRowsAreRefusedWithTheirLine) {
  struct Case {
    const char* row;
    const char* reason;
  } cases[] = {
      {"2026-12-01,Rosehill,9,1 2 3,7", "no recorded race 2026-12-01 \"Rosehill\" race 9"},
      {"2026-12-02,Rosehill,2,1 2 3,7", "no recorded race"},
      {"2026-12-01,Rosehill,2,1 x 3,7", "\"x\" is not a runner number"},
      {"2026-12-01,Rosehill,2,1 2 12,7", "runner 12 is not in the race"},
      {"2026-12-01,Rosehill,2,1 2 1,7", "runner 1 is placed twice"},
      {"2026-12-01,Rosehill,2,1 2 8,7", "runner 8 was scratched"},
      {"2026-12-01,Rosehill,2,1 2 3,7,abc", "win dividend \"abc\" is not a number"},
      {"2026-12-01,Rosehill,2,1 2 3,7,2.5,1.2 x", "place dividends"},
      {"2026-12-01,Rosehill,2,1 2 3,seven", "starters \"seven\""},
      {"1 Dec 2026,Rosehill,2,1 2 3,7", "is not a date"},
      {"2026-12-01,Rosehill,2", "expected 5 to 7 fields"},
      {"2026-12-01,Rosehill,1,1 2 3,7", "the same race as line 2"},
  };
  for (const Case& c : cases) {
    try {
      store_.importResults(std::string(kHeader) + kGoodRow + c.row + "\r\n");
      ADD_FAILURE() << c.row;
    } catch (const ResultsImportError& e) {
      EXPECT_EQ(e.line(), 3) << c.row;
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.row << ": " << e.reason();
    }
    EXPECT_FALSE(resultOf(1).has_value()) << c.row;
  }
}

TEST_F(ResultsImport, ImportingTheSameFileTwiceChangesNothing) {
  const std::string csv = std::string(kHeader) + kGoodRow + "01/12/2026,m1,2,\"3 5 7\",7,,\n";
  const ImportSummary first = store_.importResults(csv);
  EXPECT_EQ(first.rows, 2);
  EXPECT_EQ(first.added, 2);
  const ImportSummary second = store_.importResults(csv);
  EXPECT_EQ(second.added, 0);
  EXPECT_EQ(second.unchanged, 2);
  EXPECT_EQ(resultOf(1), (RaceResult{{{4}, {2, 6}, {1}}, 7, 3.5, {1.5, 1.8, 2.0}}));
  EXPECT_EQ(resultOf(2), (RaceResult{{{3}, {5}, {7}}, 7, {}, {}}));
}

TEST_F(ResultsImport, AQuoteLeftOpenIsRefused) {
  EXPECT_THROW(store_.importResults(std::string(kHeader) + "2026-12-01,\"Rosehill,1,4 2,7\r\n"), ResultsImportError);
}

}  // namespace
}  // namespace placewise
