// The layouts a web server may give the same page: the stand-in service can
// serve its generated pages indented, with other line ends, in lower case,
// one tag a line or all on one line, so the program is tried against the
// ways real servers write their HTML. Only the white space between tags and
// the letter case of tag names change; every text stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace placewise::demo {

enum class PageLayout {
  Served,      // as the generator writes it
  Indented,    // nested elements on their own lines, indented by two spaces, CR LF
  IndentedLf,  // the same with LF line ends
  Tabs,        // the same indented with tabs
  LowerCase,   // indented, tag names in lower case
  TagLines,    // every tag and every text on a line of its own
  OneLine,     // no line breaks at all
};

// "served", "indented", "indented-lf", "tabs", "lower", "tag-lines",
// "one-line"; nothing for an unknown name.
std::optional<PageLayout> layoutFromName(std::string_view name);
std::string layoutName(PageLayout layout);
std::vector<PageLayout> allLayouts();

// `page` (HTML as the generator writes it: tags and texts, line breaks and
// indentation only between tags) written again in `layout`.
std::string relayPage(std::string_view page, PageLayout layout);

}  // namespace placewise::demo
