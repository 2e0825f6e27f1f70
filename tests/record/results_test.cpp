// Placings, place terms and the results CSV import.
#include "record/results.hpp"

#include <gtest/gtest.h>

#include "record/record_store.hpp"
#include "record/results_csv.hpp"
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
  using namespace std::string_view_literals;
  struct Case {
    std::string_view row;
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
      {"2026-12-01,Rosehill,2,1 2 3,8", "starters 8 do not fit a race of 7 runners able to start"},
      {"2026-12-01,Rosehill,2,1 2 3,7,nan", "win dividend \"nan\" is not a number"},
      {"2026-12-01,Rosehill,2,1 2 3,7,inf", "win dividend \"inf\" is not a number"},
      {"2026-12-01,Rosehill,2,1 2 3,7,infinity", "win dividend \"infinity\" is not a number"},
      {"2026-12-01,Rosehill,2,1 2 3,7,1e308", "the win dividend 1e+308 is not from 1 to 10000"},
      {"2026-12-01,Rosehill,2,1 2 3,7,0.9", "the win dividend 0.9 is not from 1 to 10000"},
      {"2026-12-01,Rosehill,2,1 2 3,7,2,1.5 nan", "place dividends \"1.5 nan\" are not numbers"},
      {"2026-12-01,Rosehill,2,1=2 3,7,3.5", "a dead heat for the win needs one win dividend for each of its 2"},
      {"2026-12-01,\"\x1B]0;owned\x07\x1B[2J\",2,1 2 3,7", "no recorded race 2026-12-01 \"\\x1B]0;owned\\x07\\x1B[2J\""},
      {"2026-12-01,\"Rose\0hill\",2,1 2 3,7"sv, "\"Rose\\x00hill\" race 2"},
  };
  for (const Case& c : cases) {
    try {
      store_.importResults(std::string(kHeader) + kGoodRow + std::string(c.row) + "\r\n");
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
  EXPECT_EQ(resultOf(1), (RaceResult{{{4}, {2, 6}, {1}}, 7, {3.5}, {1.5, 1.8, 2.0}}));
  EXPECT_EQ(resultOf(2), (RaceResult{{{3}, {5}, {7}}, 7, {}, {}}));
}

// A file is read only as far as its first bad row: a bad first line of a
// long file is refused with the rest unread, and a row that never ends is
// refused at its length limit.
TEST_F(ResultsImport, AFileIsReadNoFurtherThanItsFirstBadRow) {
  struct Case {
    const char* what;
    std::string start;
    char filler;
    const char* reason;
  } cases[] = {
      {"one-field rows", "x\n", '\n', "expected 5 to 7 fields"},
      {"a row that never ends", "2026-12-01,Rosehill,1,", ' ', "longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    constexpr std::size_t kFileSize = 32u << 20;
    std::size_t served = 0;
    const ByteSource source = [&](char* into, std::size_t room) {
      const std::size_t n = std::min(room, kFileSize - served);
      for (std::size_t k = 0; k < n; ++k) into[k] = served + k < c.start.size() ? c.start[served + k] : c.filler;
      served += n;
      return n;
    };
    try {
      store_.importResults(source);
      ADD_FAILURE() << c.what;
    } catch (const ResultsImportError& e) {
      EXPECT_EQ(e.line(), 1) << c.what;
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.reason();
    }
    EXPECT_LE(served, std::size_t{256} << 10) << c.what;
  }
}

// Runners 2 and 6 dead-heat for the win, each paid its own dividend.
TEST_F(ResultsImport, EachDeadHeaterForTheWinKeepsItsOwnDividend) {
  store_.importResults(std::string(kHeader) + "2026-12-01,Rosehill,1,2=6 1 3,7,5.5 3.9,1.9 1.55\r\n");
  const RaceResult kept = *resultOf(1);
  EXPECT_EQ(kept.winDividends, (std::vector<double>{5.5, 3.9}));
  EXPECT_EQ(winDividendOf(kept, 2), 5.5);
  EXPECT_EQ(winDividendOf(kept, 6), 3.9);
  EXPECT_EQ(winDividendOf(kept, 1), std::nullopt);
}

TEST_F(ResultsImport, AQuoteLeftOpenIsRefused) {
  EXPECT_THROW(store_.importResults(std::string(kHeader) + "2026-12-01,\"Rosehill,1,4 2,7\r\n"), ResultsImportError);
}

}  // namespace
}  // namespace placewise
