// Fast character search and upper-casing for the tag walk: it spends most of
// its time looking for the next "<" or ">", so the search compares eight
// characters at a time where the processor allows.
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

// ASCII letters upper-cased inline; everything else through the code page's
// own case table, so the length never changes.
inline char16_t upperFast(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return upperChar(c);
}

}  // namespace placewise
