// The page normalisation: six case-sensitive replacements, each over the
// result of the one before.
#include <gtest/gtest.h>

#include "readers/page_normaliser.hpp"

namespace placewise {
namespace {

TEST(NormalisePageText, ReplacesInOrder) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"<STRONG>a</STRONG> <EM>b</EM>", "<B>a</B> <I>b</I>"},
      {"<strong>a</Strong> <em>", "<strong>a</Strong> <em>"},
      {"a\r\nb\nc\rd", "ab\nc\rd"},
      {"\r\r\n\n", "\r\n"},
      {"x&nbsp;y&nbsp;&nbsp;", "x\\~y\\~\\~"},
      {"&NBSP; &nbsp", "&NBSP; &nbsp"},
      // A removed line break joins a new entity, which is then replaced ...
      {"&nb\r\nsp;", "\\~"},
      // ... but a tag it joins is not rewritten any more.
      {"<STR\r\nONG>", "<STRONG>"},
      {"<<STRONG>>", "<<B>>"},
      {"&&nbsp;;", "&\\~;"},
      {"<STRONG><STRONG>", "<B><B>"},
      {"<EM", "<EM"},
  };
  for (const auto& c : cases) {
    Text text = ascii(c.input);
    normalisePageText(text);
    EXPECT_EQ(toUtf8(text), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace placewise
