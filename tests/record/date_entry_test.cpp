// A period's box: empty for no limit, a day in either form, and a text that
// is no date, or no day of the calendar, told apart.
#include "record/date_entry.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

TEST(DateEntry, ReadsADayOrSaysWhatIsWrong) {
  constexpr const char* kNoDate = "is not a date (type YYYY-MM-DD or DD/MM/YYYY)";
  constexpr const char* kNoDay = "is not a day of the calendar";
  struct Case {
    const char* typed;
    std::optional<std::string> date;
    std::string problem;
  } cases[] = {
      {"", std::nullopt, ""},
      {"   ", std::nullopt, ""},
      {" 2025-02-28 ", "2025-02-28", ""},
      {"28/02/2025", "2025-02-28", ""},
      {"2024-02-29", "2024-02-29", ""},
      {"rubbish", std::nullopt, kNoDate},
      {"2025-2-28", std::nullopt, kNoDate},
      {"2025/02/28", std::nullopt, kNoDate},
      {"2025-02-30", std::nullopt, kNoDay},
      {"2025-13-01", std::nullopt, kNoDay},
      {"31/04/2025", std::nullopt, kNoDay},
      {"2025-02-29", std::nullopt, kNoDay},
  };
  for (const Case& c : cases) {
    const DateEntry entry = readDateEntry(c.typed);
    EXPECT_EQ(entry.date, c.date) << c.typed;
    EXPECT_EQ(entry.problem, c.problem) << c.typed;
  }
}

}  // namespace
}  // namespace placewise
