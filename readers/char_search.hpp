// Fast searches for single characters in page text: the scanners spend most
// of their time looking for the next "<", ">" or line break, so these compare
// eight characters at a time where the processor allows.
#pragma once

#include <algorithm>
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
inline __m128i loadEight(const char16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline std::size_t firstMarked(std::size_t base, int mask) {
  return base + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
}
#endif

}  // namespace detail

// Position of the first `c` at or after `from`; kNotFound when there is none.
inline std::size_t findChar(TextView text, char16_t c, std::size_t from) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  if (from >= n) return kNotFound;
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  for (; i + 8 <= n; i += 8) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(detail::loadEight(p + i), needle));
    if (mask != 0) return detail::firstMarked(i, mask);
  }
#endif
  for (; i < n; ++i)
    if (p[i] == c) return i;
  return kNotFound;
}

// Position of the first of `a`, `b` or `c` at or after `from`; kNotFound when
// none of them occurs.
inline std::size_t findAnyOf(TextView text, char16_t a, char16_t b, char16_t c, std::size_t from) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  if (from >= n) return kNotFound;
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i na = _mm_set1_epi16(static_cast<short>(a));
  const __m128i nb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i nc = _mm_set1_epi16(static_cast<short>(c));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = detail::loadEight(p + i);
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, na), _mm_cmpeq_epi16(v, nb)),
                                      _mm_cmpeq_epi16(v, nc));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return detail::firstMarked(i, mask);
  }
#endif
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b || p[i] == c) return i;
  return kNotFound;
}

// Calls `visit(position)` for each `a`, `b` or `c` in `text`, left to right;
// `visit` returns the position to go on from (at least position + 1), so it
// can step over text it has dealt with. Within a block of eight characters
// the hits are taken from one comparison mask, without searching again.
template <typename Visit>
void forEachAnyOf(TextView text, char16_t a, char16_t b, char16_t c, Visit visit) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t next = 0;
  std::size_t block = 0;
#if defined(__SSE2__)
  const __m128i na = _mm_set1_epi16(static_cast<short>(a));
  const __m128i nb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i nc = _mm_set1_epi16(static_cast<short>(c));
  for (; block + 8 <= n; block += 8) {
    if (next >= block + 8) continue;
    const __m128i v = detail::loadEight(p + block);
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, na), _mm_cmpeq_epi16(v, nb)),
                                      _mm_cmpeq_epi16(v, nc));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      const std::size_t at = detail::firstMarked(block, static_cast<int>(mask));
      mask &= mask - 1;
      mask &= mask - 1;
      if (at >= next) next = visit(at);
    }
  }
#endif
  for (std::size_t at = std::max(block, next); at < n; ++at) {
    if (at < next) continue;
    if (p[at] == a || p[at] == b || p[at] == c) next = visit(at);
  }
}

// ASCII letters upper-cased inline; everything else through the code page's
// own case table, so the length never changes.
inline char16_t upperFast(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return upperChar(c);
}

}  // namespace placewise
