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

template <typename Char>
using View = std::basic_string_view<Char>;

// The patterns as either form of page holds them: all are ASCII, which a
// code-page byte and a 16-bit character spell alike.
template <typename Char>
struct Patterns {
  struct TagReplacement {
    View<Char> from;
    View<Char> to;
  };
  static constexpr Char kStrong[] = {'<', 'S', 'T', 'R', 'O', 'N', 'G', '>'};
  static constexpr Char kStrongEnd[] = {'<', '/', 'S', 'T', 'R', 'O', 'N', 'G', '>'};
  static constexpr Char kEm[] = {'<', 'E', 'M', '>'};
  static constexpr Char kEmEnd[] = {'<', '/', 'E', 'M', '>'};
  static constexpr Char kBold[] = {'<', 'B', '>'};
  static constexpr Char kBoldEnd[] = {'<', '/', 'B', '>'};
  static constexpr Char kItalic[] = {'<', 'I', '>'};
  static constexpr Char kItalicEnd[] = {'<', '/', 'I', '>'};
  static constexpr Char kNbspText[] = {'&', 'n', 'b', 's', 'p', ';'};
  static constexpr Char kNbspReplacementText[] = {'\\', '~'};

  static constexpr std::array<TagReplacement, 4> kTagReplacements = {{
      {{kStrong, 8}, {kBold, 3}},
      {{kStrongEnd, 9}, {kBoldEnd, 4}},
      {{kEm, 4}, {kItalic, 3}},
      {{kEmEnd, 5}, {kItalicEnd, 4}},
  }};
  static constexpr View<Char> kNbsp{kNbspText, 6};
  static constexpr View<Char> kNbspReplacement{kNbspReplacementText, 2};
};

template <typename Char>
const typename Patterns<Char>::TagReplacement* tagReplacementAt(View<Char> rest) {
  for (const auto& r : Patterns<Char>::kTagReplacements)
    if (rest.starts_with(r.from)) return &r;
  return nullptr;
}

// Writes the output over the same buffer. Unchanged text is only moved when
// a replacement before it has shortened the text; the write position never
// passes the read position.
template <typename Char>
class InPlaceWriter {
 public:
  explicit InPlaceWriter(Char* data) : data_(data) {}

  void copy(std::size_t from, std::size_t count) {
    if (from != written_) std::memmove(data_ + written_, data_ + from, count * sizeof(Char));
    written_ += count;
  }

  void put(View<Char> s) {
    std::copy(s.begin(), s.end(), data_ + written_);
    written_ += s.size();
  }

  // Whether the output written so far ends with `s`.
  bool endsWith(View<Char> s) const {
    return written_ >= s.size() && View<Char>(data_ + written_ - s.size(), s.size()) == s;
  }

  void dropLast(std::size_t count) { written_ -= count; }
  std::size_t written() const { return written_; }

 private:
  Char* data_;
  std::size_t written_ = 0;
};

// Whether the text at `at` may start a replacement: a carriage return, a
// ";" (which may end an entity), or a "<" before "S", "E", "/S" or "/E".
template <typename Char>
bool mayStartReplacement(View<Char> text, std::size_t at) {
  const Char c = text[at];
  if (c == Char('\r') || c == Char(';')) return true;
  if (c != Char('<') || at + 1 >= text.size()) return false;
  Char next = text[at + 1];
  if (next == Char('/') && at + 2 < text.size()) next = text[at + 2];
  return next == Char('S') || next == Char('E');
}

#if defined(__SSE2__)
// Lanes equal to `c`: 16-bit lanes for text, 8-bit lanes for bytes.
__m128i same(__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); }
__m128i same(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
#endif

// Calls `visit(position)` at each place where a replacement may start, left
// to right; `visit` returns the position to go on from (at least position + 1),
// so it can step over what it replaced. A register's worth of characters is
// tested at once, each with the two after it.
template <typename Char, typename Visit>
void forEachCandidate(View<Char> text, Visit visit) {
  const Char* p = text.data();
  const std::size_t n = text.size();
  std::size_t next = 0;
  std::size_t block = 0;
#if defined(__SSE2__)
  constexpr std::size_t lanes = 16 / sizeof(Char);
  const auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; block + lanes + 2 <= n; block += lanes) {
    if (next >= block + lanes) continue;
    const __m128i v0 = load(block);
    const __m128i v1 = load(block + 1);
    const __m128i v2 = load(block + 2);
    const __m128i letter1 = _mm_or_si128(same(v1, Char('S')), same(v1, Char('E')));
    const __m128i letter2 = _mm_or_si128(same(v2, Char('S')), same(v2, Char('E')));
    const __m128i tagStart =
        _mm_and_si128(same(v0, Char('<')), _mm_or_si128(letter1, _mm_and_si128(same(v1, Char('/')), letter2)));
    const __m128i hits = _mm_or_si128(tagStart, _mm_or_si128(same(v0, Char('\r')), same(v0, Char(';'))));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(mask)) / sizeof(Char);
      for (std::size_t bit = 0; bit < sizeof(Char); ++bit) mask &= mask - 1;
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
template <typename Char>
class Normaliser {
 public:
  using String = std::basic_string<Char>;
  using P = Patterns<Char>;

  explicit Normaliser(String& text) : text_(text), out_(text.data()) {}

  void run() {
    const View<Char> view = text_;
    forEachCandidate(view, [this, view](std::size_t at) {
      if (view[at] == Char('<')) return atTagStart(view, at);
      if (view[at] == Char('\r')) return atCarriageReturn(view, at);
      return atSemicolon(view, at);
    });
    flushTo(view.size());
    text_.resize(out_.written());
  }

 private:
  std::size_t atTagStart(View<Char> view, std::size_t at) {
    const auto* r = tagReplacementAt(view.substr(at));
    if (r == nullptr) return at + 1;
    flushTo(at);
    out_.put(r->to);
    unchanged_ = at + r->from.size();
    return unchanged_;
  }

  std::size_t atCarriageReturn(View<Char> view, std::size_t at) {
    if (at + 1 >= view.size() || view[at + 1] != Char('\n')) return at + 1;
    flushTo(at);
    unchanged_ = at + 2;
    return unchanged_;
  }

  // A ";" may complete an "&nbsp;" of the output, which may begin in text
  // already written when a line break was removed inside it.
  std::size_t atSemicolon(View<Char> view, std::size_t at) {
    constexpr View<Char> kEntityStart = P::kNbsp.substr(0, P::kNbsp.size() - 1);
    if (at - unchanged_ >= kEntityStart.size()) {
      if (view.substr(at - kEntityStart.size(), kEntityStart.size()) != kEntityStart) return at + 1;
      flushTo(at - kEntityStart.size());
      out_.put(P::kNbspReplacement);
      unchanged_ = at + 1;
      return unchanged_;
    }
    flushTo(at + 1);
    if (out_.endsWith(P::kNbsp)) {
      out_.dropLast(P::kNbsp.size());
      out_.put(P::kNbspReplacement);
    }
    return at + 1;
  }

  void flushTo(std::size_t end) {
    out_.copy(unchanged_, end - unchanged_);
    unchanged_ = end;
  }

  String& text_;
  InPlaceWriter<Char> out_;
  std::size_t unchanged_ = 0;
};

}  // namespace

void normalisePageText(Text& text) { Normaliser<char16_t>(text).run(); }
void normalisePageText(std::string& bytes) { Normaliser<char>(bytes).run(); }

}  // namespace placewise
