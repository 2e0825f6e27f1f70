// numericValue: what is read of a text, and that short numbers, read by
// arithmetic, come out as the C++ library's own reading of the same digits.
#include "readers/numeric_value.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace placewise {
namespace {

TEST(NumericValue, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"", 0},          {"abc", 0},           {".", 0},          {"-", 0},
      {"9-2", 9},       {"54.5kg", 54.5},     {" 5 4 . 5", 54.5}, {"+7", 7},
      {"-7.25", -7.25}, {"007", 7},           {"5.", 5},          {".5", 0.5},
      {"1.2.3", 1.2},   {"0.1", 0.1},         {"1e5", 1},         {"123456789012345", 123456789012345.0},
      {"1234567890123456789", 1234567890123456789.0}, {"0.30000000000000004441", 0.30000000000000004441},
  };
  for (const Case& c : cases) EXPECT_EQ(numericValue(ascii(c.text)), c.expected) << c.text;
  EXPECT_TRUE(std::signbit(numericValue(u"-0")));
  EXPECT_EQ(numericValue(ascii("9" + std::string(400, '9'))), HUGE_VAL);
}

// Random digits with a point somewhere, at every length up to where the
// library's reading takes over.
TEST(NumericValue, ShortNumbersRoundAsTheLibraryDoes) {
  std::mt19937 random(18);
  for (int n = 0; n < 20000; ++n) {
    const std::size_t length = 1 + random() % 17;
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
    digits.insert(random() % (length + 1), 1, '.');
    double expected = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    ASSERT_EQ(numericValue(ascii(digits)), expected) << digits;
  }
}

}  // namespace
}  // namespace placewise
