// The page normalisation: six case-sensitive replacements, each over the
// result of the one before.
#include <gtest/gtest.h>

#include <random>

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

// The replacements one after another, each a plain left-to-right replace-all.
Text replacedOneByOne(Text text) {
  const std::pair<TextView, TextView> steps[] = {{u"<STRONG>", u"<B>"}, {u"</STRONG>", u"</B>"}, {u"<EM>", u"<I>"},
                                                 {u"</EM>", u"</I>"},   {u"\r\n", u""},           {u"&nbsp;", u"\\~"}};
  for (const auto& [from, to] : steps) {
    Text out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != Text::npos; at = hit + from.size())
      out.append(text, at, hit - at).append(to);
    text = out.append(text, at);
  }
  return text;
}

// Random texts from the characters of the patterns, so that matches, near
// matches and line breaks inside patterns are frequent. The code-page bytes
// of each text normalise to the bytes of the same result.
TEST(NormalisePageText, MatchesTheReplacementsMadeOneByOne) {
  const TextView alphabet = u"<>/STRONGEM&nbsp;\r\nx";
  std::mt19937 random(20261212);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (int i = 0; i < 20000; ++i) {
    Text text;
    for (int k = length(random); k > 0; --k) text.push_back(alphabet[pick(random)]);
    Text normalised = text;
    normalisePageText(normalised);
    ASSERT_EQ(toUtf8(normalised), toUtf8(replacedOneByOne(text))) << toUtf8(text);
    std::string bytes = toAnsi(text);
    normalisePageText(bytes);
    ASSERT_EQ(toUtf8(fromAnsi(bytes)), toUtf8(normalised)) << toUtf8(text);
  }
}

}  // namespace
}  // namespace placewise
