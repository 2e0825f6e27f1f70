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

}  // namespace
}  // namespace placewise
