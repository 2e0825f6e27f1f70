// Re-lays a page token by token: the white space between two tags is
// thrown away and written anew for the layout. White space is never put
// next to a text (except in the one-tag-a-line layout, where that is the
// point), so every text reads as it did.
#include "demo/page_layout.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace placewise::demo {
namespace {

// One table gives both directions of the name mapping and the order of allLayouts, so a new layout
// needs only a row here to be named on the command line.
const std::pair<PageLayout, const char*> kLayoutNames[] = {
    {PageLayout::Served, "served"},       {PageLayout::Indented, "indented"},
    {PageLayout::IndentedLf, "indented-lf"}, {PageLayout::Tabs, "tabs"},
    {PageLayout::LowerCase, "lower"},     {PageLayout::TagLines, "tag-lines"},
    {PageLayout::OneLine, "one-line"},
};

struct Token {
  std::string_view text;
  bool tag;
};

bool isLayoutSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), isLayoutSpace); }

// Tags and the texts between them; texts of white space only are dropped.
std::vector<Token> tokensOf(std::string_view page) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  // A tag runs from '<' through the next '>', and a text runs up to the next '<'. A '<' with no
  // '>' after it makes the rest of the page one tag. "<P> Hi </P>\r\n" gives "<P>", " Hi " and
  // "</P>", and the trailing "\r\n" is dropped as blank.
  while (at < page.size()) {
    const bool tag = page[at] == '<';
    std::size_t end = tag ? page.find('>', at) : page.find('<', at);
    // For a tag, end is one past the '>'. For a text it stays on the '<', so the next round begins
    // a tag.
    end = end == std::string_view::npos ? page.size() : end + (tag ? 1 : 0);
    const std::string_view text = page.substr(at, end - at);
    if (tag || !isBlank(text)) tokens.push_back({text, tag});
    at = end;
  }
  return tokens;
}

bool isEndTag(std::string_view tag) { return tag.size() > 1 && tag[1] == '/'; }

// The tag's name in lower case, without "<", "</" and attributes.
std::string nameOf(std::string_view tag) {
  std::string name;
  // Starts after "<" or "</": "<TD class=x>" gives "td", "</TR>" gives "tr" and "<BR/>" gives
  // "br".
  for (std::size_t i = isEndTag(tag) ? 2 : 1; i < tag.size(); ++i) {
    const char c = tag[i];
    if (c == ' ' || c == '>' || c == '/' || isLayoutSpace(c)) break;
    name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return name;
}

template <std::size_t N>
bool among(const std::string& name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose children go on lines of their own, one level deeper.
bool isContainer(const std::string& name) {
  static constexpr std::array<std::string_view, 13> kNames = {
      "html", "head", "body", "table", "thead", "tbody", "tfoot", "tr", "form", "select", "ul", "ol", "dl"};
  return among(name, kNames);
}

// Elements that begin a line of their own and keep their content on it.
bool beginsLine(const std::string& name) {
  static constexpr std::array<std::string_view, 22> kNames = {
      "title", "meta", "link", "hr", "br", "h1", "h2", "h3", "h4", "h5", "h6",
      "p", "div", "td", "th", "option", "li", "dt", "dd", "input", "center", "caption"};
  return among(name, kNames);
}

std::string lowerCaseName(std::string_view tag) {
  std::string out(tag);
  const std::size_t from = isEndTag(tag) ? 2 : 1;
  // Only the name is lowered; attributes keep their case, so "<TD ALIGN=Right>" becomes "<td
  // ALIGN=Right>".
  for (std::size_t i = from; i < out.size() && !isLayoutSpace(out[i]) && out[i] != '>' && out[i] != '/'; ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out;
}

struct Style {
  std::string_view lineEnd;
  std::string_view indent;
  bool lowerCase;
};

Style styleOf(PageLayout layout) {
  switch (layout) {
    case PageLayout::IndentedLf: return {"\n", "  ", false};
    case PageLayout::Tabs: return {"\r\n", "\t", false};
    case PageLayout::LowerCase: return {"\r\n", "  ", true};
    default: return {"\r\n", "  ", false};
  }
}

std::string indentedPage(const std::vector<Token>& tokens, const Style& style) {
  std::string out;
  int depth = 0;
  const Token* previous = nullptr;
  for (const Token& token : tokens) {
    const std::string name = token.tag ? nameOf(token.text) : std::string();
    const bool end = token.tag && isEndTag(token.text);
    const bool container = token.tag && isContainer(name);
    // A container's end tag steps out before it is written, so it lines up with its start tag. The
    // depth is held at zero so a stray end tag cannot make it negative.
    if (container && end) depth = std::max(0, depth - 1);
    const bool ownLine = container || (token.tag && !end && beginsLine(name));
    // A break goes only after a tag, never after a text, so no white space touches a text. Inside
    // a table, "<TR><TD>1</TD></TR>" becomes "<TR>", a break and four spaces, "<TD>1</TD>", a
    // break and two spaces, then "</TR>".
    if (ownLine && previous != nullptr && previous->tag) {
      out += style.lineEnd;
      for (int i = 0; i < depth; ++i) out += style.indent;
    }
    out += style.lowerCase && token.tag ? lowerCaseName(token.text) : std::string(token.text);
    if (container && !end) ++depth;
    previous = &token;
  }
  // One line end closes the page.
  return out + std::string(style.lineEnd);
}

std::string joinedPage(const std::vector<Token>& tokens, std::string_view between) {
  std::string out;
  for (const Token& token : tokens) {
    // The separator goes only between tokens, never before the first one.
    if (!out.empty()) out += between;
    out += token.text;
  }
  return out;
}

}  // namespace

std::optional<PageLayout> layoutFromName(std::string_view name) {
  for (const auto& [layout, text] : kLayoutNames)
    if (name == text) return layout;
  return std::nullopt;
}

std::string layoutName(PageLayout layout) {
  for (const auto& [each, text] : kLayoutNames)
    if (each == layout) return text;
  return "served";
}

std::vector<PageLayout> allLayouts() {
  std::vector<PageLayout> layouts;
  for (const auto& [layout, text] : kLayoutNames) layouts.push_back(layout);
  return layouts;
}

// Served returns the page untouched. TagLines ends with a line end, as the indented layouts do;
// OneLine has none.
std::string relayPage(std::string_view page, PageLayout layout) {
  switch (layout) {
    case PageLayout::Served: return std::string(page);
    case PageLayout::TagLines: return joinedPage(tokensOf(page), "\r\n") + "\r\n";
    case PageLayout::OneLine: return joinedPage(tokensOf(page), "");
    default: return indentedPage(tokensOf(page), styleOf(layout));
  }
}

}  // namespace placewise::demo
