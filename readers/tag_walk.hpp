// The walk every page scanner makes over a normalised page: from one "<" to
// the first ">" after it (the tag, upper-cased), then to the next "<" (the
// text piece between them). Scanners classify each tag before asking for its
// piece, so a tag with no "<" after it is still seen. The walk runs over
// 16-bit text or over a saved page's code-page bytes, whose tags and pieces
// lie at the same places (every byte is one character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "readers/char_search.hpp"
#include "readers/text.hpp"

namespace placewise {

constexpr std::size_t kTagPadding = 8;

template <typename Char>
class BasicTagWalk {
 public:
  using View = std::basic_string_view<Char>;

  explicit BasicTagWalk(View text) : text_(text) {}

  // Finds the next tag from the current position. False when there is no
  // further "<", or no ">" after it: the walk is over.
  bool nextTag();

  // Finds the next "<" after the current tag; the text strictly between is
  // the piece, and the walk goes on from that "<". False when there is none:
  // the walk is over and the text after the last tag is never a piece.
  bool nextPiece();

  // The current tag, upper-cased (same length as on the page; bytes beyond
  // ASCII are kept as they are).
  View tag() const { return View(tag_.data(), tagLength_); }
  View piece() const { return piece_; }

  // Offsets in tag() of every "<" it holds (the first is always 0).
  const std::vector<std::size_t>& tagOpenings() const;

 private:
  void takeTag(std::size_t begin, std::size_t end);
  [[gnu::noinline]] void takeLongTag(const Char* source, std::size_t length);

  View text_;
  std::size_t position_ = 0;
  std::size_t tagEnd_ = 0;
  // The tag followed by kTagPadding zero characters, so that a tag rule may
  // read the first eight characters of any place in it as one word.
  std::basic_string<Char> tag_;
  std::size_t tagLength_ = 0;
  mutable std::vector<std::size_t> openings_;
  // A short tag of bytes notes its "<" places as bits, listed in openings_
  // only when asked for: a tag whose rule is remembered needs none.
  mutable unsigned pendingOpenings_ = 0;
  View piece_;
};

// The two steps are defined here so that a scanner's loop has them inline:
// they run once for every tag of every page.
template <typename Char>
bool BasicTagWalk<Char>::nextTag() {
  // After a piece the walk already stands on the next "<".
  const bool onTag = position_ < text_.size() && text_[position_] == Char('<');
  const std::size_t begin = onTag ? position_ : findChar(text_, Char('<'), position_);
  if (begin == kNotFound) return false;
  const std::size_t end = findChar(text_, Char('>'), begin + 1);
  if (end == kNotFound) return false;
  takeTag(begin, end);
  return true;
}

template <typename Char>
bool BasicTagWalk<Char>::nextPiece() {
  const std::size_t next = findChar(text_, Char('<'), tagEnd_ + 1);
  if (next == kNotFound) return false;
  piece_ = text_.substr(tagEnd_ + 1, next - tagEnd_ - 1);
  position_ = next;
  return true;
}

using TagWalk = BasicTagWalk<char16_t>;
using ByteTagWalk = BasicTagWalk<char>;

// Substring tests of an upper-cased tag against ASCII patterns that all
// begin with "<", each pattern numbered with its rule. A pattern can only
// start at a "<" of the tag, so only those places are compared, and only
// against the patterns whose second character matches.
class TagRules {
 public:
  struct Pattern {
    TextView text;
    int rule;
  };

  TagRules(std::initializer_list<Pattern> patterns);

  // The lowest rule number among the patterns the tag contains; 0 for none.
  template <typename Char>
  int firstRule(const BasicTagWalk<Char>& walk) const;

  // The rules of the short tags of bytes met last. A tag of at most eight
  // bytes is one word, padding included, and a page repeats a few such
  // tags ("<TD>", "</TD>") hundreds of times: met again, it is classified
  // by one comparison. One memo for each walk.
  class Memo {
   public:
    struct Slot {
      std::uint64_t word = 0;  // no tag is 0: every tag starts with "<"
      int rule = 0;
    };
    Slot& slotFor(std::uint64_t word) { return slots_[(word * 0x9E3779B97F4A7C15u) >> 58]; }

   private:
    Slot slots_[64];
  };

  // firstRule, remembered in `memo` for short tags. Inline: most tags of a
  // page are found in the memo, and a call would cost as much as the look.
  int firstRule(const BasicTagWalk<char>& walk, Memo& memo) const {
    const std::string_view tag = walk.tag();
    if (tag.size() > kTagPadding) return firstRule(walk);
    std::uint64_t word;
    std::memcpy(&word, tag.data(), sizeof word);
    Memo::Slot& slot = memo.slotFor(word);
    if (slot.word != word) slot = {word, firstRule(walk)};
    return slot.rule;
  }

 private:
  // A pattern with its first eight characters as the bytes of one word
  // (ASCII, zero-padded), so a tag of bytes compares them in one step.
  struct Entry {
    Pattern pattern;
    std::uint64_t head = 0;
    std::uint64_t headMask = 0;
  };

  template <typename Char>
  int ruleAt(std::basic_string_view<Char> rest) const;

  static constexpr std::size_t kBuckets = 128;
  std::vector<Entry> buckets_[kBuckets];
};

// Whether `text` contains `pattern` (any pattern, exact comparison).
inline bool contains(TextView text, TextView pattern) { return text.find(pattern) != TextView::npos; }

}  // namespace placewise
