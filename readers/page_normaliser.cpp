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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether the text at `at` may start a replacement: a carriage return, a
// ";" (which may end an entity), or a "<" before "S", "E", "/S" or "/E".
bool mayStartReplacement(TextView text, std::size_t at) {
  const char16_t c = text[at];
  if (c == u'\r' || c == u';') return true;
  if (c != u'<' || at + 1 >= text.size()) return false;
  char16_t next = text[at + 1];
  if (next == u'/' && at + 2 < text.size()) next = text[at + 2];
  return next == u'S' || next == u'E';
}

// Calls `visit(position)` at each place where a replacement may start, left
// to right; `visit` returns the position to go on from (at least position + 1),
// so it can step over what it replaced. Eight characters are tested at once,
// each with the two after it.
template <typename Visit>
void forEachCandidate(TextView text, Visit visit) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t next = 0;
  std::size_t block = 0;
#if defined(__SSE2__)
  const auto same = [](__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); };
  const auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; block + 10 <= n; block += 8) {
    if (next >= block + 8) continue;
    const __m128i v0 = load(block);
    const __m128i v1 = load(block + 1);
    const __m128i v2 = load(block + 2);
    const __m128i letter1 = _mm_or_si128(same(v1, u'S'), same(v1, u'E'));
    const __m128i letter2 = _mm_or_si128(same(v2, u'S'), same(v2, u'E'));
    const __m128i tagStart =
        _mm_and_si128(same(v0, u'<'), _mm_or_si128(letter1, _mm_and_si128(same(v1, u'/'), letter2)));
    const __m128i hits = _mm_or_si128(tagStart, _mm_or_si128(same(v0, u'\r'), same(v0, u';')));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      const std::size_t at = block + (static_cast<std::size_t>(__builtin_ctz(mask)) >> 1);
      mask &= mask - 1;
      mask &= mask - 1;
      if (at >= next) next = visit(at);
    }
  }
#endif
  for (std::size_t at = block > next ? block : next; at < n; ++at) {
    if (at >= next && mayStartReplacement(text, at)) next = visit(at);
  }
}

// One pass: `unchanged_` marks where the current run of unchanged input
// begins; the run is written out only when a replacement ends it.
class Normaliser {
 public:
  explicit Normaliser(Text& text) : text_(text), out_(text.data()) {}

  void run() {
    const TextView view = text_;
    forEachCandidate(view, [this, view](std::size_t at) {
      if (view[at] == u'<') return atTagStart(view, at);
      if (view[at] == u'\r') return atCarriageReturn(view, at);
      return atSemicolon(view, at);
    });
    flushTo(view.size());
    text_.resize(out_.written());
  }

 private:
  std::size_t atTagStart(TextView view, std::size_t at) {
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
