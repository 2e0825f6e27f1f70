// Writing text in the code page: characters it holds as themselves, others
// as their best fit, never as a character that means something in HTML.
#include <gtest/gtest.h>

#include "readers/text.hpp"

namespace placewise {
namespace {

TEST(ToAnsi, WritesTheBestFitOrAQuestionMark) {
  const struct {
    const char* what;
    Text text;
    std::string bytes;
  } cases[] = {
      {"code page characters as themselves", u"caf\u00E9 \u2013 \u20AC\u0081", "caf\xE9 \x96 \x80\x81"},
      {"accents taken off", u"\u0141\u00F3d\u017A \u0160i\u015Fli \u014Cta", "L\xF3" "dz \x8Ai" "sli Ota"},
      {"full-width and other-width forms", u"\uFF21\uFF42\u2003\u2010", "Ab -"},
      {"no fit", u"\u4E2D\u0416\u2603", "???"},
      {"look-alikes of markup", u"\uFF1C\uFF1E\uFF06\uFF02\uFF07", "?????"},
      {"a lone surrogate", Text(1, char16_t(0xD800)), "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(toAnsi(c.text), c.bytes) << c.what;
}

// Every byte, at every place of a long run (so each lands both in blocks
// read whole and in the bytes after them), reads as the code page's
// character and writes back as the same byte.
TEST(FromAnsi, ReadsEveryByteWhereverItStands) {
  std::string plain(40, 'a');
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string bytes = plain;
      bytes[at] = static_cast<char>(b);
      const Text text = fromAnsi(bytes);
      ASSERT_EQ(text.size(), bytes.size());
      ASSERT_EQ(text[at], charFromAnsi(static_cast<char>(b))) << b << " at " << at;
      ASSERT_EQ(text.find_first_not_of(u'a'), b == 'a' ? Text::npos : at) << b << " at " << at;
      ASSERT_EQ(toAnsi(text), bytes) << b << " at " << at;
    }
  }
  EXPECT_EQ(fromAnsi("\x80\x93\x9f\xe9"), u"\u20AC\u201C\u0178\u00E9");
}

}  // namespace
}  // namespace placewise
