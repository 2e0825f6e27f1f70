// The serialiser on small documents: the tree a browser builds, written back
// with upper-case tags, CR LF line breaks, &nbsp; and no white space between
// table rows; the title; and the code page of the served bytes.
#include <gtest/gtest.h>

#include <string>

#include "service/html_serializer.hpp"

namespace placewise {
namespace {

// Turns the serialiser's Text into UTF-8, so gtest compares and prints std::string and every
// expectation in this file can be written as UTF-8.
std::string u8(const Text& text) { return toUtf8(text); }

// The body of `html`'s outer HTML, without the HEAD and BODY wrapping.
std::string bodyOf(const std::string& html) {
  // The whole page is parsed, so each case also runs through the HEAD and BODY wrapping the parser
  // adds; only the body part is compared.
  const std::string outer = u8(parseHtmlPage(html).outerHtml);
  const std::string open = "<BODY>", close = "</BODY></HTML>";
  const auto from = outer.find(open);
  // A missing marker still fails the comparison, but the message then carries the whole outer
  // HTML, and substr never runs on a npos offset.
  if (from == std::string::npos || !outer.ends_with(close)) return "unexpected: " + outer;
  // Worked numbers: for "<HTML><HEAD></HEAD><BODY>x</BODY></HTML>", from is 19, open is 6 long,
  // close is 14 and the size is 40. So substr(25, 40 - 19 - 6 - 14 = 1) gives "x".
  return outer.substr(from + open.size(), outer.size() - from - open.size() - close.size());
}

// One row of the table: `what` names the row in a failure message, `html` is what the page serves,
// and `body` is the expected serialisation between BODY's tags.
struct Case {
  const char* what;
  std::string html;
  std::string body;
};

// Each row checks one rule, and the rows are independent. A row can be added without touching the
// others, as long as its expected body is what sits between "<BODY>" and the final
// "</BODY></HTML>".
const Case kCases[] = {
    {"missing end tags closed", "<p>one<p>two", "<P>one</P><P>two</P>"},
    {"tags upper case", "<Strong>a</strong><em>b</EM>", "<STRONG>a</STRONG><EM>b</EM>"},
    {"unknown tags upper case", "<race-note>x</race-note>", "<RACE-NOTE>x</RACE-NOTE>"},
    {"TBODY inserted, cells closed", "<table><tr><td>1<td>2</table>",
     "<TABLE><TBODY><TR><TD>1</TD><TD>2</TD></TR></TBODY></TABLE>"},
    {"white space between table parts left out, inside cells kept",
     "<table>\r\n  <tr>\r\n    <td> a </td>\r\n    <td>\r\n b</td>\r\n  </tr>\r\n</table>\r\n",
     "<TABLE><TBODY><TR><TD> a </TD><TD>\r\n b</TD></TR></TBODY></TABLE>"},
    {"white space in THEAD, TFOOT and SELECT left out",
     "<table> <thead> <tr><th>h</th></tr> </thead> <tfoot> <tr><td>f</td></tr> </tfoot> </table>"
     "<select>\n <option selected>A\n <option>B</select>",
     "<TABLE><THEAD><TR><TH>h</TH></TR></THEAD><TFOOT><TR><TD>f</TD></TR></TFOOT></TABLE>"
     "<SELECT><OPTION selected>A\r\n </OPTION><OPTION>B</OPTION></SELECT>"},
    {"every line break as CR LF", "<p>a\r\nb\rc\nd\n\ne</p>", "<P>a\r\nb\r\nc\r\nd\r\n\r\ne</P>"},
    {"text escaped, no-break space as &nbsp;", "<p>a&nbsp;b &amp; &lt;c&gt; \xC2\xA0</p>",
     "<P>a&nbsp;b &amp; &lt;c&gt; &nbsp;</P>"},
    {"attributes kept, quoted only where needed",
     "<div class=x id='a b' width=\"50%\" title='say \"hi\"' nowrap data-v=\"a&amp;b\"></div>",
     "<DIV class=x id=\"a b\" width=50% title=\"say &quot;hi&quot;\" nowrap data-v=a&amp;b></DIV>"},
    {"void elements without end tags", "<hr><br/>x<img src=a.gif><input type=text>",
     "<HR><BR>x<IMG src=a.gif><INPUT type=text>"},
    {"script and style text raw, line breaks CR LF",
     "<body><script>if (a < b && c > d)\n x();</script><style>p > b { }</style>",
     "<SCRIPT>if (a < b && c > d)\r\n x();</SCRIPT><STYLE>p > b { }</STYLE>"},
    {"comments kept", "x<!-- note\n two -->", "x<!-- note\r\n two -->"},
    {"links and barrier text as the race rows carry them",
     "<table><tr><td><a href=\"/h/1\">Fast Lad</a> (4)</td></tr></table>",
     "<TABLE><TBODY><TR><TD><A href=/h/1>Fast Lad</A> (4)</TD></TR></TBODY></TABLE>"},
    {"white space between blocks left out, comments kept",
     "<div>a</div>\n  <p>b</p>\r\n\t<hr>\n<!-- c -->\n<table><tr><td>1</td></tr></table>\f<h3>h</h3>",
     "<DIV>a</DIV><P>b</P><HR><!-- c --><TABLE><TBODY><TR><TD>1</TD></TR></TBODY></TABLE><H3>h</H3>"},
    {"white space at a block's start and end left out", "<div>\n  <b>a</b> c\n</div><p> <i>x</i>\t</p>",
     "<DIV><B>a</B> c\r\n</DIV><P><I>x</I></P>"},
    {"white space between inline elements, text and a block kept",
     "<p><b>a</b> <i>b</i>\n<a href=x>c</a> d <span>e</span></p><div>f</div> <b>g</b>",
     "<P><B>a</B> <I>b</I>\r\n<A href=x>c</A> d <SPAN>e</SPAN></P><DIV>f</DIV> <B>g</B>"},
    {"a cell's own leading and trailing white space",
     "<table><tr><td> a </td><td>\n b\n</td><td> </td><td> <b>x</b> </td></tr></table>",
     "<TABLE><TBODY><TR><TD> a </TD><TD>\r\n b\r\n</TD><TD></TD><TD><B>x</B></TD></TR></TBODY></TABLE>"},
    {"PRE and TEXTAREA as written; a leading line break written twice",
     "<pre>\n\n  a\n <b>b</b>\n</pre><pre>  </pre><pre><p>x</p>\n<p>y</p></pre><textarea>\n\nt </textarea>",
     "<PRE>\r\n\r\n  a\r\n <B>b</B>\r\n</PRE><PRE>  </PRE><PRE><P>x</P>\r\n<P>y</P></PRE>"
     "<TEXTAREA>\r\n\r\nt </TEXTAREA>"},
    {"SCRIPT text as written, white space around it left out",
     "<div>\n<script>\n  x();\n</script>\n</div><script> </script>",
     "<DIV><SCRIPT>\r\n  x();\r\n</SCRIPT></DIV><SCRIPT> </SCRIPT>"},
    {"text misplaced in a table moves before it", "<table>stray<tr><td>1</td></tr></table>",
     "stray<TABLE><TBODY><TR><TD>1</TD></TR></TBODY></TABLE>"},
};

TEST(HtmlSerializer, WritesTheTreeBack) {
  // EXPECT_EQ does not stop the loop, so one run reports every row that differs, each labelled by
  // its `what`.
  for (const Case& c : kCases) EXPECT_EQ(bodyOf(c.html), c.body) << c.what;
}

TEST(HtmlSerializer, WritesTheWholeRootElement) {
  // The doctype leaves no trace. The line break after </head> is dropped, but the one after
  // </html> ends up inside BODY, written as CR LF.
  EXPECT_EQ(u8(parseHtmlPage("<!DOCTYPE html>\n<html><head><title>T</title></head>\n<body>x</body></html>\n").outerHtml),
            "<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY>x\r\n</BODY></HTML>");
  // Indentation and line breaks between the root's parts are all left out, and a META keeps its
  // unquoted attribute value.
  EXPECT_EQ(u8(parseHtmlPage("<html>\r\n <head>\r\n  <title>T</title>\r\n  <meta charset=utf-8>\r\n </head>\r\n"
                             " <body>\r\n  <p>x</p>\r\n </body>\r\n</html>\r\n")
                   .outerHtml),
            "<HTML><HEAD><TITLE>T</TITLE><META charset=utf-8></HEAD><BODY><P>x</P></BODY></HTML>");
  // An empty page still gives the full HTML, HEAD and BODY skeleton, never an empty string.
  EXPECT_EQ(u8(parseHtmlPage("").outerHtml), "<HTML><HEAD></HEAD><BODY></BODY></HTML>");
}

TEST(HtmlSerializer, ReadsTheTitle) {
  const struct {
    std::string html;
    std::string title;
  } cases[] = {
      {"<title>Rosehill Gardens</title>", "Rosehill Gardens"},
      {"<title>\r\n  Race   3\tat Randwick \n</title>", "Race 3 at Randwick"},
      {"<title></title><p>x", ""},
      {"<p>no title", ""},
      {"<title>A &amp; B</title><title>second</title>", "A & B"},
  };
  // The cases show the title trimmed, with inner runs of white space folded to one space and
  // entities decoded. Only the first TITLE counts, and a page without one, or with an empty one,
  // gives "".
  for (const auto& c : cases) EXPECT_EQ(u8(parseHtmlPage(c.html).title), c.title) << c.html;
}

TEST(HtmlSerializer, DeepNestingNeitherOverflowsNorBlowsUp) {
  std::string html;
  // That is 40,000 levels of table, row and cell, each cell opening the next table. Any throw from
  // parseHtmlPage fails the test, so this depth must be accepted, not refused.
  for (int i = 0; i < 40'000; ++i) html += "<table><tr><td>";
  const Text outer = parseHtmlPage(html + "x").outerHtml;
  // The text at the bottom must survive into the output, not just the parse return.
  EXPECT_NE(outer.find(u"x"), Text::npos);
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  // A count of zero or less gives an empty string.
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Attributes named a0, a1, ... in `tags` start tags of `each` attributes.
std::string tagsWithAttributes(int tags, int each) {
  std::string out;
  for (int t = 0; t < tags; ++t) {
    out += "<p";
    // Every value is quoted and holds ">", so a reader that ended the tag at its first ">" would
    // split it. For example, tagsWithAttributes(1, 2) gives `<p a0="v>" a1="v>">x`.
    for (int i = 0; i < each; ++i) out += " a" + std::to_string(i) + "=\"v>\"";
    out += ">x";
  }
  return out;
}

// Elements nested tens of thousands deep, or tags of thousands of
// attributes, would keep the parser busy for minutes or hours: such a page
// is refused before parsing. Long pages of siblings, of elements a browser
// closes by itself, of stray end tags or of tags with a few attributes are
// read as usual.
TEST(HtmlSerializer, RefusesOnlyPagesThatCostTooMuch) {
  const struct {
    const char* what;
    std::string html;
    bool refused;
  } cases[] = {
      {"50,000 nested DIVs", repeated("<div>", 50'000), true},
      {"DIVs whose end tags name another element", repeated("<div></span>", 20'000), true},
      {"50,000 self-closed DIVs: HTML ignores the mark", repeated("<div/>", 50'000), true},
      {"50,000 self-closed void elements", repeated("<br/><img src=x />", 50'000), false},
      {"a tag of 20,000 attributes, quoted values holding \">\"", tagsWithAttributes(1, 20'000), true},
      {"100 tags of 1,200 attributes", tagsWithAttributes(100, 1'200), true},
      {"20,000 tags of 10 attributes", tagsWithAttributes(20'000, 10), false},
      {"5,000 nested DIVs", repeated("<div>", 5'000), false},
      {"100,000 sibling DIVs", repeated("<div>x</div>", 100'000), false},
      {"unclosed paragraphs and list items", repeated("<p>x<li>y", 50'000), false},
      {"rows and cells without end tags", "<table>" + repeated("<tr><td>x", 50'000), false},
      {"start tags inside a script and a comment", "<script>" + repeated("<div>", 50'000) + "</script><!--" +
                                                       repeated("<div>", 50'000) + "-->", false},
  };
  for (const auto& c : cases) {
    // Refusal must surface as std::runtime_error; any other outcome of a refused row, including
    // returning normally, fails.
    if (c.refused) EXPECT_THROW(parseHtmlPage(c.html), std::runtime_error) << c.what;
    else EXPECT_NO_THROW(parseHtmlPage(c.html)) << c.what;
  }
}

// Byte-order mark first, then the header's charset, then a META charset in
// the first 1024 bytes, else Windows-1252.
TEST(DecodePageBytes, DecidesTheEncodingAsABrowserDoes) {
  // Both META forms are ASCII, so the expected text repeats them verbatim in front of the decoded
  // bytes.
  const std::string utf8Meta = "<meta charset=\"UTF-8\">";
  const std::string latinMeta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">";
  const struct {
    const char* what;
    std::string bytes;
    std::string contentType;
    // The expected decode, given as UTF-8 so it compares with u8's output.
    std::string text;  // UTF-8
  } cases[] = {
      {"none: Windows-1252", "caf\xE9 \x96", "", "caf\u00E9 \u2013"},
      {"none, text/html without charset", "caf\xE9", "text/html", "caf\u00E9"},
      {"header only", "\xC3\x89t\xC3\xA9", "text/html; charset=utf-8", "\u00C9t\u00E9"},
      {"header quoted, upper case", "\xC3\x89", "text/html;Charset=\"UTF-8\"", "\u00C9"},
      {"header latin1 means Windows-1252", "\x96", "text/html; charset=ISO-8859-1", "\u2013"},
      {"header in another code page", "\xA3\xF3" "d\xBC", "text/html; charset=iso-8859-2", "\u0141\u00F3d\u017A"},
      {"header beats meta", latinMeta + "\xC3\x89", "text/html; charset=utf-8", latinMeta + "\u00C9"},
      {"unknown header charset passed over", utf8Meta + "\xC3\x89", "text/html; charset=x-nonesuch", utf8Meta + "\u00C9"},
      {"meta only", utf8Meta + "caf\xC3\xA9", "", utf8Meta + "caf\u00E9"},
      {"meta http-equiv", "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=utf-8\">\xC3\xA9", "",
       "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=utf-8\">\u00E9"},
      {"meta Windows-1252", latinMeta + "\xC3\xA9", "", latinMeta + "\u00C3\u00A9"},
      {"meta in a comment passed over", "<!-- " + utf8Meta + " -->\xC9", "", "<!-- " + utf8Meta + " -->\u00C9"},
      {"meta after 1024 bytes not read", std::string(1024, ' ') + utf8Meta + "\xC9", "",
       std::string(1024, ' ') + utf8Meta + "\u00C9"},
      {"BOM against header", "\xEF\xBB\xBF\xC3\x89", "text/html; charset=windows-1252", "\u00C9"},
      {"UTF-16 BOM against header", std::string("\xFF\xFE\xC9\0t\0", 6), "text/html; charset=utf-8", "\u00C9t"},
      {"bytes invalid in UTF-8", "a\xFF", "text/html; charset=utf-8", "a\uFFFD"},
  };
  // decodePageBytes takes the raw body and the Content-Type value separately; an empty contentType
  // stands for a response without that header.
  for (const auto& c : cases) EXPECT_EQ(u8(decodePageBytes(c.bytes, c.contentType)), c.text) << c.what;
}

}  // namespace
}  // namespace placewise
