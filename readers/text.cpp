// Code page and case conversions in one place, so every reader and writer
// agrees on what a byte means.
#include "readers/text.hpp"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace placewise {
namespace {

// Windows-1252 bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Upper/lower pairs beyond the contiguous Latin-1 ranges that the code page
// carries, plus the micro sign, whose upper case is Greek capital mu.
struct CasePair {
  char16_t lower;
  char16_t upper;
};
constexpr std::array<CasePair, 6> kExtraPairs = {{{0x0161, 0x0160},
                                                  {0x0153, 0x0152},
                                                  {0x017E, 0x017D},
                                                  {0x00FF, 0x0178},
                                                  {0x03BC, 0x039C},
                                                  {0x0192, 0x0191}}};

// A code-page byte as the character it stands for. Internal, so that the
// decoding loops below have it inline: the library is built
// position-independent, and an exported function is then called, not
// inlined.
char16_t widened(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 0x80 && b <= 0x9F) return kHigh1252[b - 0x80];
  return b;
}

}  // namespace

bool codePageByte(char16_t c, unsigned char& out) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    out = static_cast<unsigned char>(c);
    return true;
  }
  for (std::size_t i = 0; i < kHigh1252.size(); ++i) {
    if (kHigh1252[i] == c) {
      out = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

char16_t charFromAnsi(char byte) { return widened(byte); }

Text fromAnsi(std::string_view bytes) {
  Text out;
  fromAnsi(bytes, out);
  return out;
}

#if defined(__SSE2__)
// Whether a block holds a byte in 0x80..0x9F.
bool remaps(__m128i block) {
  const __m128i high = _mm_cmpeq_epi8(_mm_and_si128(block, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0x80)));
  return _mm_movemask_epi8(high) != 0;
}
#endif

// Sixteen bytes at a time where the processor allows, then eight (most
// kept texts are short), widened as they are unless one lies in
// 0x80..0x9F, the only bytes that stand for another character; such a
// block goes byte by byte.
void fromAnsi(std::string_view bytes, Text& out) {
  out.resize(bytes.size());
  char16_t* const to = out.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    if (remaps(v)) {
      for (std::size_t k = i; k < i + 16; ++k) to[k] = widened(bytes[k]);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
  }
  if (i + 8 <= bytes.size()) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data() + i));
    if (!remaps(v)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
      i += 8;
    }
  }
#endif
  for (; i < bytes.size(); ++i) to[i] = widened(bytes[i]);
}

Text fromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
    } else if ((c >> 4) == 0xE) {
      len = 3;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > utf8.size()) {
        len = 1;
      } else {
        char32_t v = c & (0x7F >> len);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
          unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
          if ((cc >> 6) != 0x2) ok = false;
          v = (v << 6) | (cc & 0x3F);
        }
        if (ok) cp = v; else len = 1;
      }
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(cp > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string toUtf8(TextView text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

// Written through a pointer into room for the longest form (three bytes a
// unit; a surrogate pair takes four for its two), then cut to what was used.
void appendUtf8(std::string& out, TextView text) {
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* p = out.data() + start;
  const auto put = [&p](char32_t byte) { *p++ = static_cast<char>(byte); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      put(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
    }
    put(0x80 | (cp & 0x3F));
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

Text ascii(std::string_view s) { return Text(s.begin(), s.end()); }

char16_t upperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0x00B5) return 0x039C;
  for (const auto& p : kExtraPairs)
    if (p.lower == c) return p.upper;
  return c;
}

char16_t lowerChar(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  for (const auto& p : kExtraPairs)
    if (p.upper == c) return p.lower;
  return c;
}

Text upperCase(TextView text) {
  Text out(text);
  for (auto& c : out) c = upperChar(c);
  return out;
}

Text lowerCase(TextView text) {
  Text out(text);
  for (auto& c : out) c = lowerChar(c);
  return out;
}

TextView trimSpacesView(TextView text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == TextView::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

Text joinNonEmptyLines(TextView body) {
  Text out;
  out.reserve(body.size() + 64);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && body[i] != u'\r' && body[i] != u'\n') continue;
    if (i > start) {
      out.append(body.substr(start, i - start));
      out.append(u"\r\n");
    }
    start = i + 1;
  }
  return out;
}

}  // namespace placewise
