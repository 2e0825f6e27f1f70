// The tag walk over a saved page's bytes against the same walk over the
// page decoded as 16-bit text: the same tags with the same "<" places and
// the same rules, whatever the tag's length and wherever it lies (a short
// tag is taken in one register, up to the end of the page). A byte tag
// keeps the bytes beyond ASCII as they are, so its characters are
// upper-cased here before the two are compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/tag_walk.hpp"

namespace placewise {
namespace {

struct Step {
  std::string tag;  // UTF-8
  std::vector<std::size_t> openings;
  int rule = 0;
  bool operator==(const Step&) const = default;
};

const TagRules& rules() {
  static const TagRules r{{u"<TD>", 1},      {u"<TD ", 2},       {u"</A>", 3},         {u"<TABLE ", 4},
                          {u"<X1234567>", 5}, {u"<B>", 6}, {u"<TD CLASS=ROW>", 7}};
  return r;
}

char16_t upperText(char16_t c) { return c; }
char16_t upperText(char byte) { return upperChar(charFromAnsi(byte)); }

template <typename Char>
std::vector<Step> walked(std::basic_string_view<Char> page) {
  std::vector<Step> steps;
  BasicTagWalk<Char> walk(page);
  while (walk.nextTag()) {
    Text tag;
    for (Char c : walk.tag()) tag.push_back(upperText(c));
    steps.push_back({toUtf8(tag), walk.tagOpenings(), rules().firstRule(walk)});
    if (!walk.nextPiece()) break;
  }
  return steps;
}

TEST(TagWalk, BytesWalkAsTheirText) {
  const std::string tags[] = {
      "<td>",
      "<Td x>",
      "</a>",
      "<table border=1 cellpadding=2 class=wide>",
      "<x1234567>",
      "<x123456>",
      "<td class=row>",
      "<TD CLASS=ROW>x",
      "<a<td>",
      "<`az{@[\xe9\xff\x8a>",
      "<abcdefghijklmn>",
      "<abcdefghijklmno>",
      "<abcdefghijklmnop>",
      "<abcdefghijklmnoXyz>",
      "<cccccccccccc<B>",
      "<td",
  };
  std::string page;
  for (const std::string& tag : tags) page += tag + "piece ";
  // Every tail of the page, so that each tag in turn lies near its end.
  for (std::size_t from = 0; from < page.size(); ++from) {
    const std::string bytes = page.substr(from);
    const Text text = fromAnsi(bytes);
    EXPECT_EQ(walked(std::string_view(bytes)), walked(TextView(text))) << bytes;
  }
}

// Many short tags, so that several share a place of the memo.
TEST(TagWalk, RememberedRulesAreEachTagsOwn) {
  std::string page;
  for (const char* tag : {"<td>", "</td>", "<td x>", "<tr>", "</a>", "<b>", "</b>", "<hr>", "<x1234567>"})
    page += tag;
  for (char c = 'a'; c <= 'z'; ++c) page += std::string("<") + c + "><" + c + "d><t" + c + "><b" + c + " >";
  TagRules::Memo memo;
  for (int pass = 0; pass < 2; ++pass) {
    ByteTagWalk walk(page);
    while (walk.nextTag()) EXPECT_EQ(rules().firstRule(walk, memo), rules().firstRule(walk)) << walk.tag();
  }
}

}  // namespace
}  // namespace placewise
