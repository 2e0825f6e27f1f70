// Fast character search and upper-casing for the tag walk: it spends most of
// its time looking for the next "<" or ">", so the search compares a whole
// register of characters at a time where the processor allows. Both forms
// of a page are searched: 16-bit text and the code-page bytes of a saved
// page.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "readers/text.hpp"

namespace placewise {

constexpr std::size_t kNotFound = TextView::npos;

namespace detail {

#if defined(__SSE2__)
inline __m128i loadLanes(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Equal lanes of one register: 16-bit lanes for text, 8-bit for bytes. The
// byte mask has one bit per byte, so a 16-bit lane sets two bits.
inline __m128i sameLanes(__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); }
inline __m128i sameLanes(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

template <typename Char>
constexpr std::size_t kLanes = 16 / sizeof(Char);

template <typename Char>
std::size_t firstMarked(std::size_t base, int mask) {
  return base + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / sizeof(Char);
}
#endif

}  // namespace detail

// Position of the first `c` at or after `from`; kNotFound when there is none.
template <typename Char>
std::size_t findChar(std::basic_string_view<Char> text, Char c, std::size_t from) {
  const Char* p = text.data();
  const std::size_t n = text.size();
  if (from >= n) return kNotFound;
  std::size_t i = from;
#if defined(__SSE2__)
  constexpr std::size_t lanes = detail::kLanes<Char>;
  for (; i + lanes <= n; i += lanes) {
    const int mask = _mm_movemask_epi8(detail::sameLanes(detail::loadLanes(p + i), c));
    if (mask != 0) return detail::firstMarked<Char>(i, mask);
  }
#endif
  for (; i < n; ++i)
    if (p[i] == c) return i;
  return kNotFound;
}

// ASCII letters upper-cased inline; everything else through the code page's
// own case table, so the length never changes.
inline char16_t upperFast(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return upperChar(c);
}

// A code-page byte: ASCII letters upper-cased, other bytes kept. The upper
// case of a character beyond ASCII is never ASCII, and tags are only ever
// compared with ASCII patterns, so the two forms match the same tags.
inline char upperFast(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace placewise
