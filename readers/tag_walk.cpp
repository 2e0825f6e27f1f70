// The shared tag walk and the tag rule tables of the page scanners.
#include "readers/tag_walk.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "readers/char_search.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace placewise {
namespace {

// A character's code: a byte of the code page counts as the character it
// stands for wherever that is ASCII, which is all a pattern holds.
std::size_t unit(char16_t c) { return c; }
std::size_t unit(char c) { return static_cast<unsigned char>(c); }

constexpr std::size_t kHeadSize = 8;

// The first eight characters at a place of a tag of bytes as one word; the
// walk's zero padding fills what lies past the tag's end (no pattern holds
// a zero byte, so a shorter tag never matches a longer pattern's head).
static_assert(kHeadSize <= kTagPadding);
std::uint64_t headWord(std::string_view rest) {
  std::uint64_t word;
  std::memcpy(&word, rest.data(), kHeadSize);
  return word;
}

// A tag of 16-bit text compares whole; a tag of bytes compares its head as
// one word, then the rest of a longer pattern.
bool startsWith(TextView text, TextView pattern, std::uint64_t, std::uint64_t, std::uint64_t) {
  return text.starts_with(pattern);
}

bool startsWith(std::string_view text, TextView pattern, std::uint64_t word, std::uint64_t head,
                std::uint64_t headMask) {
  if ((word & headMask) != head || text.size() < pattern.size()) return false;
  for (std::size_t i = kHeadSize; i < pattern.size(); ++i)
    if (unit(text[i]) != pattern[i]) return false;
  return true;
}

#if defined(__SSE2__)
constexpr std::size_t kShortTag = 16;

// A tag of at most sixteen bytes, from `source` that holds sixteen, copied
// upper-cased into `out` (sixteen bytes, zero after the tag) in one
// register; gives the mask of its "<" places.
unsigned takeShortTag(const char* source, std::size_t length, char* out) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('z' + 1)));
  const __m128i upper = _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
  const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)),
                                        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m128i tag = _mm_and_si128(upper, inside);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), tag);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tag, _mm_set1_epi8('<'))));
}
#endif

}  // namespace

template <typename Char>
const std::vector<std::size_t>& BasicTagWalk<Char>::tagOpenings() const {
  for (; pendingOpenings_ != 0; pendingOpenings_ &= pendingOpenings_ - 1)
    openings_.push_back(static_cast<std::size_t>(__builtin_ctz(pendingOpenings_)));
  return openings_;
}

// Copies the tag upper-cased into the reused buffer, noting each "<". A
// short tag of bytes, the most common kind, is taken in one register.
template <typename Char>
void BasicTagWalk<Char>::takeTag(std::size_t begin, std::size_t end) {
  const std::size_t length = end - begin + 1;
  tagLength_ = length;
  openings_.clear();
  pendingOpenings_ = 0;
  tagEnd_ = end;
  position_ = end + 1;
  const Char* source = text_.data() + begin;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Char, char>) {
    if (length <= kShortTag && begin + kShortTag <= text_.size()) {
      if (tag_.size() < kShortTag + kTagPadding) tag_.resize(kShortTag + kTagPadding);
      std::fill_n(tag_.begin() + kShortTag, kTagPadding, Char(0));
      pendingOpenings_ = takeShortTag(source, length, tag_.data());
      return;
    }
  }
#endif
  takeLongTag(source, length);
}

// Any other tag, character by character; apart from the short tags' step,
// so that step needs no frame of its own.
template <typename Char>
void BasicTagWalk<Char>::takeLongTag(const Char* source, std::size_t length) {
  tag_.resize(length + kTagPadding);
  std::fill(tag_.begin() + static_cast<std::ptrdiff_t>(length), tag_.end(), Char(0));
  for (std::size_t i = 0; i < length; ++i) {
    const Char c = source[i];
    if (c == Char('<')) openings_.push_back(i);
    tag_[i] = upperFast(c);
  }
}

TagRules::TagRules(std::initializer_list<Pattern> patterns) {
  for (const Pattern& p : patterns) {
    if (p.text.size() < 2 || p.text[1] >= kBuckets) continue;
    // Laid out as a tag's bytes are, so the word compares alike on any
    // byte order.
    unsigned char head[kHeadSize] = {}, mask[kHeadSize] = {};
    for (std::size_t i = 0; i < std::min(kHeadSize, p.text.size()); ++i) {
      head[i] = static_cast<unsigned char>(p.text[i]);
      mask[i] = 0xFF;
    }
    Entry entry{p};
    std::memcpy(&entry.head, head, kHeadSize);
    std::memcpy(&entry.headMask, mask, kHeadSize);
    buckets_[p.text[1]].push_back(entry);
  }
  // Lowest rule first: the first pattern that matches at a place is the
  // one that counts there.
  for (auto& bucket : buckets_)
    std::stable_sort(bucket.begin(), bucket.end(),
                     [](const Entry& a, const Entry& b) { return a.pattern.rule < b.pattern.rule; });
}

template <typename Char>
int TagRules::ruleAt(std::basic_string_view<Char> rest) const {
  if (rest.size() < 2 || unit(rest[1]) >= kBuckets) return 0;
  std::uint64_t word = 0;
  if constexpr (std::is_same_v<Char, char>) word = headWord(rest);
  for (const Entry& e : buckets_[unit(rest[1])])
    if (startsWith(rest, e.pattern.text, word, e.head, e.headMask)) return e.pattern.rule;
  return 0;
}

template <typename Char>
int TagRules::firstRule(const BasicTagWalk<Char>& walk) const {
  int best = 0;
  for (std::size_t at : walk.tagOpenings()) {
    const int rule = ruleAt(walk.tag().substr(at));
    if (rule != 0 && (best == 0 || rule < best)) best = rule;
  }
  return best;
}

template class BasicTagWalk<char16_t>;
template class BasicTagWalk<char>;
template int TagRules::firstRule(const TagWalk&) const;
template int TagRules::firstRule(const ByteTagWalk&) const;

}  // namespace placewise
