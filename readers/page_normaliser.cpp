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

// Copies text forward inside the same buffer; the write position never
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

  // Turns an "&nbsp;" that the last written ";" completed into "\~".
  void replaceTrailingNbsp() {
    if (written_ < kNbsp.size()) return;
    if (TextView(data_ + written_ - kNbsp.size(), kNbsp.size()) != kNbsp) return;
    written_ -= kNbsp.size();
    put(kNbspReplacement);
  }

  std::size_t written() const { return written_; }

 private:
  char16_t* data_;
  std::size_t written_ = 0;
};

}  // namespace

void normalisePageText(Text& text) {
  const TextView view = text;
  InPlaceWriter out(text.data());
  std::size_t read = 0;
  while (read < view.size()) {
    std::size_t stop = findAnyOf(view, u'<', u'\r', u';', read);
    if (stop == kNotFound) stop = view.size();
    out.copy(read, stop - read);
    read = stop;
    if (read == view.size()) break;
    const char16_t c = view[read];
    if (c == u'<') {
      if (const TagReplacement* r = tagReplacementAt(view.substr(read))) {
        out.put(r->to);
        read += r->from.size();
      } else {
        out.copy(read++, 1);
      }
    } else if (c == u'\r' && read + 1 < view.size() && view[read + 1] == u'\n') {
      read += 2;
    } else {
      out.copy(read++, 1);
      if (c == u';') out.replaceTrailingNbsp();
    }
  }
  text.resize(out.written());
}

}  // namespace placewise
