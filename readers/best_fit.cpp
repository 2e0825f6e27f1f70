// Writing text in the code page, with the best fit of a character it does
// not hold taken from ICU's decompositions. Apart from the other text
// helpers so that a program that only reads the code page does not load ICU.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>

#include "readers/text.hpp"

namespace placewise {
namespace {

// Letters with a stroke or bar and the hyphens and minus sign have no
// decomposition; their best fit is the plain letter or hyphen-minus.
struct BestFit {
  char16_t from;
  char to;
};
constexpr std::array<BestFit, 18> kPlainForms = {{{0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'},
                                                  {0x0131, 'i'}, {0x013F, 'L'}, {0x0140, 'l'}, {0x0141, 'L'},
                                                  {0x0142, 'l'}, {0x0166, 'T'}, {0x0167, 't'}, {0x0180, 'b'},
                                                  {0x01B6, 'z'}, {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'},
                                                  {0x2015, '-'}, {0x2212, '-'}}};

// Best fit never yields a character that means something in HTML, so a
// look-alike in a page's text cannot turn into markup in a saved file.
bool isMarkup(unsigned char b) { return b == '<' || b == '>' || b == '&' || b == '"' || b == '\''; }

// The code page's nearest character: the letter or sign that `c` is made
// from once accents and other combining marks are taken off (compatibility
// decomposition: "ā" gives "a", a full-width "Ａ" gives "A", a space of
// another width the plain one), or a plain form from the table above.
// False when there is none.
bool bestFit(char16_t c, unsigned char& out) {
  for (const BestFit& fit : kPlainForms)
    if (fit.from == c) return (out = static_cast<unsigned char>(fit.to)), true;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  UChar parts[32];
  const int32_t length = U_SUCCESS(status) ? unorm2_getDecomposition(nfkd, c, parts, 32, &status) : 0;
  if (U_FAILURE(status) || length < 1 || !codePageByte(parts[0], out) || isMarkup(out)) return false;
  return std::all_of(parts + 1, parts + length, [](UChar mark) { return u_getCombiningClass(mark) != 0; });
}

}  // namespace

std::string toAnsi(TextView text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char b = '?';
    if (!codePageByte(text[i], b) && !bestFit(text[i], b)) b = '?';
    out[i] = static_cast<char>(b);
  }
  return out;
}

}  // namespace placewise
