// A page parsed into a browser's tree and written back as the saved pages
// carry it: the title and the root element's outer HTML.
#pragma once

#include <string_view>

#include "readers/text.hpp"
#include "service/page_encoding.hpp"

namespace placewise {

struct ParsedPage {
  Text title;      // the first TITLE element's text, white space collapsed
  Text outerHtml;  // the root element serialised (see parseHtmlPage)
};

// Parses UTF-8 HTML the way a browser builds its tree (missing end tags
// closed, TBODY inserted) and serialises the root element: tag names in
// upper case, attributes kept (values quoted only where needed), void
// elements without end tags, text escaped (& < > and U+00A0 as &nbsp;),
// raw-text elements such as SCRIPT and STYLE as they stand, comments kept,
// every line break inside text as CR LF. Text made only of white space is
// left out where it is layout rather than content: directly inside a table
// part or SELECT, between two block-level elements, and at the start or end
// of a block-level element's content; PRE, LISTING, TEXTAREA, SCRIPT and
// STYLE keep theirs. The page scanners count text pieces and remove only
// CR LF pairs, so they see the same pieces whether the served page was
// indented or written on one line.
// Throws std::runtime_error when the parser gives no tree.
ParsedPage parseHtmlPage(std::string_view utf8Html);

}  // namespace placewise
