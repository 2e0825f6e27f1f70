// gumbo builds the tree; this file reads its title and writes its root
// element back out. Both walks use an explicit stack, so a deeply nested
// page cannot exhaust the thread's stack.
#include "service/html_serializer.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace placewise {
namespace {

GumboOptions parserOptions() {
  GumboOptions options = kGumboDefaultOptions;
  // Every recorded parse error copies the stack of open elements, which
  // makes a deeply nested page cost quadratic memory; nobody reads them.
  options.max_errors = 0;
  return options;
}

bool isHtml(const GumboNode* node) {
  return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool isHtmlTag(const GumboNode* node, std::initializer_list<GumboTag> tags) {
  return isHtml(node) && std::find(tags.begin(), tags.end(), node->v.element.tag) != tags.end();
}

bool isVoid(const GumboNode* node) {
  return isHtmlTag(node, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                          GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMG,
                          GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM,
                          GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR});
}

bool holdsRawText(const GumboNode* node) {
  return isHtmlTag(node, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                          GUMBO_TAG_NOFRAMES, GUMBO_TAG_PLAINTEXT});
}

// Parents whose white-space-only children never show: a table's parts and a
// selection list hold no text of their own.
bool dropsWhiteSpace(const GumboNode* node) {
  return isHtmlTag(node, {GUMBO_TAG_TABLE, GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_TR,
                          GUMBO_TAG_SELECT});
}

// The block-level elements: the document's frame, the HTML 4 blocks (and
// their newer kin), and the table elements. White space around them is
// layout of the served text, not content.
constexpr GumboTag kBlockTags[] = {
    GUMBO_TAG_HTML,       GUMBO_TAG_HEAD,     GUMBO_TAG_BODY,     GUMBO_TAG_P,          GUMBO_TAG_DIV,
    GUMBO_TAG_H1,         GUMBO_TAG_H2,       GUMBO_TAG_H3,       GUMBO_TAG_H4,         GUMBO_TAG_H5,
    GUMBO_TAG_H6,         GUMBO_TAG_HR,       GUMBO_TAG_PRE,      GUMBO_TAG_LISTING,    GUMBO_TAG_XMP,
    GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER, GUMBO_TAG_UL,         GUMBO_TAG_OL,
    GUMBO_TAG_LI,         GUMBO_TAG_DIR,      GUMBO_TAG_MENU,     GUMBO_TAG_DL,         GUMBO_TAG_DT,
    GUMBO_TAG_DD,         GUMBO_TAG_FORM,     GUMBO_TAG_FIELDSET, GUMBO_TAG_LEGEND,     GUMBO_TAG_ADDRESS,
    GUMBO_TAG_NOSCRIPT,   GUMBO_TAG_ISINDEX,  GUMBO_TAG_FRAMESET, GUMBO_TAG_FRAME,      GUMBO_TAG_NOFRAMES,
    GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,    GUMBO_TAG_SECTION,  GUMBO_TAG_NAV,        GUMBO_TAG_HEADER,
    GUMBO_TAG_FOOTER,     GUMBO_TAG_MAIN,     GUMBO_TAG_HGROUP,   GUMBO_TAG_FIGURE,     GUMBO_TAG_FIGCAPTION,
    GUMBO_TAG_DETAILS,    GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,    GUMBO_TAG_CAPTION,    GUMBO_TAG_COLGROUP,
    GUMBO_TAG_COL,        GUMBO_TAG_THEAD,    GUMBO_TAG_TBODY,    GUMBO_TAG_TFOOT,      GUMBO_TAG_TR,
    GUMBO_TAG_TD,         GUMBO_TAG_TH};

const std::array<bool, GUMBO_TAG_LAST + 1>& blockTagTable() {
  static const auto table = [] {
    std::array<bool, GUMBO_TAG_LAST + 1> t{};
    for (GumboTag tag : kBlockTags) t[tag] = true;
    return t;
  }();
  return table;
}

// Block-level: a tag of the list above, or any child of HEAD.
bool isBlockLevel(const GumboNode* node) {
  if (!isHtml(node)) return false;
  return blockTagTable()[node->v.element.tag] || isHtmlTag(node->parent, {GUMBO_TAG_HEAD});
}

// Elements whose text is kept exactly as written, white space included.
bool keepsWhiteSpace(const GumboNode* node) {
  return isHtmlTag(node, {GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_TEXTAREA, GUMBO_TAG_XMP, GUMBO_TAG_PLAINTEXT});
}

// A parser drops the first line break after these start tags, so content
// that begins with one needs a second written before it.
bool dropsLeadingLineBreak(const GumboNode* node) {
  return isHtmlTag(node, {GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_TEXTAREA});
}

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }


void appendUpper(std::string& out, std::string_view name) {
  for (char c : name) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

// Known tags by their normal name; others by the name as written.
std::string_view tagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  if (piece.data == nullptr || piece.length < 2 || piece.data[0] != '<') return "UNKNOWN";
  gumbo_tag_from_original_text(&piece);
  return piece.length == 0 ? std::string_view("UNKNOWN") : std::string_view(piece.data, piece.length);
}

// A lone CR, a lone LF and a CR LF pair each become one CR LF.
std::size_t appendLineBreak(std::string& out, std::string_view text, std::size_t i) {
  out += "\r\n";
  return (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? i + 1 : i;
}

void appendRaw(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') i = appendLineBreak(out, text, i);
    else out.push_back(text[i]);
  }
}

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '\r' || c == '\n') i = appendLineBreak(out, text, i);
    else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out += "&nbsp;";
      ++i;
    } else out.push_back(c);
  }
}

bool needsQuotes(std::string_view value) {
  return value.find_first_of(" \t\n\r\f\"'=<>`") != std::string_view::npos;
}

void appendAttributeValue(std::string& out, std::string_view value, bool quoted) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '&') out += "&amp;";
    else if (c == '"' && quoted) out += "&quot;";
    else if (c == '\xC2' && i + 1 < value.size() && value[i + 1] == '\xA0') {
      out += "&nbsp;";
      ++i;
    } else out.push_back(c);
  }
}

void appendAttribute(std::string& out, const GumboAttribute& attribute) {
  out.push_back(' ');
  const std::string_view name = attribute.name;
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK: out += "xlink:"; break;
    case GUMBO_ATTR_NAMESPACE_XML: out += "xml:"; break;
    case GUMBO_ATTR_NAMESPACE_XMLNS: if (name != "xmlns") out += "xmlns:"; break;
    case GUMBO_ATTR_NAMESPACE_NONE: break;
  }
  out += name;
  const std::string_view value = attribute.value;
  if (value.empty()) return;
  const bool quoted = needsQuotes(value);
  out += quoted ? "=\"" : "=";
  appendAttributeValue(out, value, quoted);
  if (quoted) out.push_back('"');
}

void appendStartTag(std::string& out, const GumboNode* node) {
  const GumboElement& element = node->v.element;
  out.push_back('<');
  appendUpper(out, tagName(element));
  for (unsigned i = 0; i < element.attributes.length; ++i)
    appendAttribute(out, *static_cast<const GumboAttribute*>(element.attributes.data[i]));
  out.push_back('>');
}

void appendEndTag(std::string& out, const GumboNode* node) {
  out += "</";
  appendUpper(out, tagName(node->v.element));
  out.push_back('>');
}

bool isWhiteSpaceNode(const GumboNode* node) { return node->type == GUMBO_NODE_WHITESPACE; }

// The nearest sibling of `parent`'s child `index` in direction `step` that
// is neither a comment nor white space only; null at either end.
const GumboNode* visibleSibling(const GumboNode* parent, unsigned index, int step) {
  const GumboVector& children = parent->v.element.children;
  for (long i = static_cast<long>(index) + step; i >= 0 && i < static_cast<long>(children.length); i += step) {
    const auto* sibling = static_cast<const GumboNode*>(children.data[i]);
    if (sibling->type != GUMBO_NODE_COMMENT && !isWhiteSpaceNode(sibling)) return sibling;
  }
  return nullptr;
}

// White space only that the saved document leaves out: directly inside a
// table part or selection list, between two block-level elements, or at
// the start or end of a block-level element's content. Comments and other
// white space beside it do not count as neighbours.
bool isLayoutWhiteSpace(const GumboNode* text, const GumboNode* parent) {
  if (!isWhiteSpaceNode(text)) return false;
  if (dropsWhiteSpace(parent)) return true;
  const GumboNode* before = visibleSibling(parent, text->index_within_parent, -1);
  const GumboNode* after = visibleSibling(parent, text->index_within_parent, +1);
  if ((before == nullptr || after == nullptr) && isBlockLevel(parent)) return true;
  return before != nullptr && after != nullptr && isBlockLevel(before) && isBlockLevel(after);
}

void appendText(std::string& out, const GumboNode* text, const GumboNode* parent, bool keepWhiteSpace) {
  const std::string_view content = text->v.text.text;
  if (holdsRawText(parent)) appendRaw(out, content);
  else if (keepWhiteSpace || !isLayoutWhiteSpace(text, parent)) appendEscaped(out, content);
}

void appendComment(std::string& out, const GumboNode* comment) {
  out += "<!--";
  appendRaw(out, comment->v.text.text);
  out += "-->";
}

void appendChild(std::string& out, const GumboNode* child, const GumboNode* parent, bool keepWhiteSpace) {
  switch (child->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: appendText(out, child, parent, keepWhiteSpace); break;
    case GUMBO_NODE_COMMENT: appendComment(out, child); break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
    case GUMBO_NODE_DOCUMENT: break;
  }
}

bool isElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

struct Frame {
  const GumboNode* element;
  unsigned nextChild;
};

bool startsWithLineBreak(const GumboNode* element) {
  const GumboVector& children = element->v.element.children;
  if (children.length == 0) return false;
  const auto* first = static_cast<const GumboNode*>(children.data[0]);
  if (first->type != GUMBO_NODE_TEXT && first->type != GUMBO_NODE_WHITESPACE) return false;
  const char c = first->v.text.text[0];
  return c == '\n' || c == '\r';
}

// Writes `element`'s start tag and, unless it is void, opens it.
void openElement(std::string& out, std::vector<Frame>& open, unsigned& keeping, const GumboNode* element) {
  appendStartTag(out, element);
  if (isVoid(element)) return;
  if (dropsLeadingLineBreak(element) && startsWithLineBreak(element)) out += "\r\n";
  if (keepsWhiteSpace(element)) ++keeping;
  open.push_back({element, 0});
}

std::string outerHtmlOf(const GumboNode* root) {
  std::string out;
  std::vector<Frame> open;
  unsigned keeping = 0;  // open elements that keep their white space
  openElement(out, open, keeping, root);
  while (!open.empty()) {
    const GumboNode* parent = open.back().element;
    const GumboVector& children = parent->v.element.children;
    if (open.back().nextChild == children.length) {
      appendEndTag(out, parent);
      if (keepsWhiteSpace(parent)) --keeping;
      open.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[open.back().nextChild++]);
    if (isElement(child)) openElement(out, open, keeping, child);
    else appendChild(out, child, parent, keeping > 0);
  }
  return out;
}

const GumboNode* firstTitle(const GumboNode* root) {
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (!isElement(node)) continue;
    if (isHtmlTag(node, {GUMBO_TAG_TITLE})) return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = children.length; i > 0; --i) pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
  }
  return nullptr;
}

// The title's own text, white space runs collapsed to one space and
// trimmed, as a browser's document title reads.
std::string titleText(const GumboNode* title) {
  std::string text;
  const GumboVector& children = title->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
      text += child->v.text.text;
  }
  std::string collapsed;
  for (char c : text) {
    if (!isAsciiSpace(c)) collapsed.push_back(c);
    else if (!collapsed.empty() && collapsed.back() != ' ') collapsed.push_back(' ');
  }
  if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

struct OutputDeleter {
  GumboOptions options;
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&options, output); }
};

// The tree builder's time grows with the square of the nesting depth, so a
// page of a few megabytes of unclosed DIVs would keep it busy for hours.
// Pages deeper than this are refused before parsing.
constexpr std::size_t kDeepestNesting = 10'000;
// The attribute comparisons a page may cost the tokenizer (see costRefusal).
constexpr std::size_t kAttributeWork = 50'000'000;

bool isTagNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string lowerTagName(std::string_view html, std::size_t from) {
  std::string name;
  while (from < html.size() && isTagNameChar(html[from]))
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html[from++]))));
  return name;
}

// Elements that do not add to the depth that slows the tree builder: void
// elements, those a browser closes by itself when a sibling or parent goes
// on, and tables, whose start cuts the builder's searches short.
bool leftOutOfDepth(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
      "track", "wbr", "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead",
      "tfoot", "colgroup", "caption", "rb", "rt", "rp", "html", "head", "body", "table"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool isRawTextName(std::string_view name) {
  return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
}

bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where the start tag whose name ends at `from` ends (its ">", outside
// quoted values, as the tokenizer reads it), counting its attributes; npos
// when the page ends first.
std::size_t startTagEnd(std::string_view html, std::size_t from, std::size_t& attributes) {
  attributes = 0;
  std::size_t at = from;
  while (true) {
    while (at < html.size() && (isTagSpace(html[at]) || html[at] == '/')) ++at;
    if (at >= html.size() || html[at] == '>') return at < html.size() ? at : std::string_view::npos;
    ++attributes;
    ++at;  // a name's first character may be anything but space, "/" and ">"
    while (at < html.size() && !isTagSpace(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') ++at;
    while (at < html.size() && isTagSpace(html[at])) ++at;
    if (at >= html.size() || html[at] != '=') continue;
    ++at;
    while (at < html.size() && isTagSpace(html[at])) ++at;
    if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
      at = html.find(html[at], at + 1);
      if (at == std::string_view::npos) return at;
      ++at;
    } else {
      while (at < html.size() && !isTagSpace(html[at]) && html[at] != '>') ++at;
    }
  }
}

// Why reading the page would cost more than the parser can afford, found
// with plain searches before it is parsed; nullptr when it would not:
// - its elements that stay open until their own end tag nest deeper than
//   kDeepestNesting. Each such start tag deepens the page, self-closed or
//   not (HTML ignores the mark on all but void elements), and an end tag
//   closes one element of its own name if any is open (the tree builder
//   ignores the others).
// - its attributes cost more than kAttributeWork: the tokenizer compares
//   each attribute of a tag with those before it, so a tag of n attributes
//   costs n * n / 2.
// Comments and raw text are passed over.
const char* costRefusal(std::string_view html) {
  std::unordered_map<std::string, std::size_t> open;
  std::size_t depth = 0, attributeWork = 0, attributes = 0;
  std::size_t at = html.find('<');
  while (at != std::string_view::npos && at + 2 < html.size()) {
    const bool endTag = html[at + 1] == '/';
    if (html.compare(at, 4, "<!--") == 0) {
      at = html.find("-->", at + 4);
    } else if (isTagNameChar(html[at + (endTag ? 2 : 1)])) {
      const std::string name = lowerTagName(html, at + (endTag ? 2 : 1));
      at = endTag ? html.find('>', at) : startTagEnd(html, at + 1 + name.size(), attributes);
      if (at == std::string_view::npos) break;
      if (endTag) {
        if (auto it = open.find(name); it != open.end() && it->second > 0) {
          --it->second;
          --depth;
        }
      } else if ((attributeWork += attributes * attributes / 2) > kAttributeWork) {
        return "the page has too many attributes to be read";
      } else if (isRawTextName(name)) {
        at = html.find("</", at);  // passed over up to its own end tag
      } else if (!leftOutOfDepth(name)) {
        ++open[name];
        if (++depth > kDeepestNesting) return "the page nests its elements too deeply to be read";
      }
    }
    if (at == std::string_view::npos) break;
    at = html.find('<', at + 1);
  }
  return nullptr;
}

}  // namespace

ParsedPage parseHtmlPage(std::string_view utf8Html) {
  if (const char* refusal = costRefusal(utf8Html)) throw std::runtime_error(refusal);
  const GumboOptions options = parserOptions();
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, utf8Html.data(), utf8Html.size()), OutputDeleter{options});
  if (!output || !output->root || !isElement(output->root)) throw std::runtime_error("the page could not be read");
  ParsedPage page;
  page.outerHtml = fromUtf8(outerHtmlOf(output->root));
  if (const GumboNode* title = firstTitle(output->root)) page.title = fromUtf8(titleText(title));
  return page;
}

}  // namespace placewise
