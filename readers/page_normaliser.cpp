// The six replacements run as one pass over the text, written in place.
//
// Why one pass gives the same text as six: the four tag patterns begin with
// "<", end with ">" and hold no other "<" or ">", so their occurrences never
// overlap, and their shorter replacements cannot form a new occurrence of
// another; they are therefore all found in the original text. Line-break
// pairs hold neither "<" nor ">", so they too are exactly the pairs of the
// original text ("\r\r\n\n" loses its middle pair only). "&nbsp;" is the last
// replacement and is looked for in the output as it is written, after line
// breaks are gone, which is where the sequential form looks for it.
#include "readers/page_normaliser.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "readers/char_search.hpp"

namespace placewise {
namespace {

struct TagReplacement {
  TextView from;
  TextView to;
};

constexpr std::array<TagReplacement, 4> kTagReplacements = {{
    {u"<STRONG>", u"<B>"},
    {u"</STRONG>", u"</B>"},
    {u"<EM>", u"<I>"},
    {u"</EM>", u"</I>"},
}};

constexpr TextView kNbsp = u"&nbsp;";
constexpr TextView kNbspReplacement = u"\\~";

const TagReplacement* tagReplacementAt(TextView rest) {
  for (const auto& r : kTagReplacements)
    if (rest.starts_with(r.from)) return &r;
  return nullptr;
}

// Writes the output over the same buffer. Unchanged text is only moved when
// a replacement before it has shortened the text; the write position never
// passes the read position.
class InPlaceWriter {
 public:
  explicit InPlaceWriter(char16_t* data) : data_(data) {}

  void copy(std::size_t from, std::size_t count) {
    if (from != written_) std::memmove(data_ + written_, data_ + from, count * sizeof(char16_t));
    written_ += count;
  }

  void put(TextView s) {
    std::copy(s.begin(), s.end(), data_ + written_);
    written_ += s.size();
  }

  // Whether the output written so far ends with `s`.
  bool endsWith(TextView s) const {
    return written_ >= s.size() && TextView(data_ + written_ - s.size(), s.size()) == s;
  }

  void dropLast(std::size_t count) { written_ -= count; }
  std::size_t written() const { return written_; }

 private:
  char16_t* data_;
  std::size_t written_ = 0;
};

// One pass: `unchanged_` marks where the current run of unchanged input
// begins; the run is written out only when a replacement ends it.
class Normaliser {
 public:
  explicit Normaliser(Text& text) : text_(text), out_(text.data()) {}

  void run() {
    const TextView view = text_;
    forEachAnyOf(view, u'<', u'\r', u';', [this, view](std::size_t at) {
      if (view[at] == u'<') return atTagStart(view, at);
      if (view[at] == u'\r') return atCarriageReturn(view, at);
      return atSemicolon(view, at);
    });
    flushTo(view.size());
    text_.resize(out_.written());
  }

 private:
  std::size_t atTagStart(TextView view, std::size_t at) {
    const char16_t second = at + 1 < view.size() ? view[at + 1] : u'\0';
    if (second != u'S' && second != u'E' && second != u'/') return at + 1;
    const TagReplacement* r = tagReplacementAt(view.substr(at));
    if (r == nullptr) return at + 1;
    flushTo(at);
    out_.put(r->to);
    unchanged_ = at + r->from.size();
    return unchanged_;
  }

  std::size_t atCarriageReturn(TextView view, std::size_t at) {
    if (at + 1 >= view.size() || view[at + 1] != u'\n') return at + 1;
    flushTo(at);
    unchanged_ = at + 2;
    return unchanged_;
  }

  // A ";" may complete an "&nbsp;" of the output, which may begin in text
  // already written when a line break was removed inside it.
  std::size_t atSemicolon(TextView view, std::size_t at) {
    constexpr TextView kEntityStart = kNbsp.substr(0, kNbsp.size() - 1);
    if (at - unchanged_ >= kEntityStart.size()) {
      if (view.substr(at - kEntityStart.size(), kEntityStart.size()) != kEntityStart) return at + 1;
      flushTo(at - kEntityStart.size());
      out_.put(kNbspReplacement);
      unchanged_ = at + 1;
      return unchanged_;
    }
    flushTo(at + 1);
    if (out_.endsWith(kNbsp)) {
      out_.dropLast(kNbsp.size());
      out_.put(kNbspReplacement);
    }
    return at + 1;
  }

  void flushTo(std::size_t end) {
    out_.copy(unchanged_, end - unchanged_);
    unchanged_ = end;
  }

  Text& text_;
  InPlaceWriter out_;
  std::size_t unchanged_ = 0;
};

}  // namespace

void normalisePageText(Text& text) { Normaliser(text).run(); }

}  // namespace placewise
