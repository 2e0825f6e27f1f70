// The walk every page scanner makes over a normalised page: from one "<" to
// the first ">" after it (the tag, upper-cased), then to the next "<" (the
// text piece between them). Scanners classify each tag before asking for its
// piece, so a tag with no "<" after it is still seen.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "readers/text.hpp"

namespace placewise {

class TagWalk {
 public:
  explicit TagWalk(TextView text) : text_(text) {}

  // Finds the next tag from the current position. False when there is no
  // further "<", or no ">" after it: the walk is over.
  bool nextTag();

  // Finds the next "<" after the current tag; the text strictly between is
  // the piece, and the walk goes on from that "<". False when there is none:
  // the walk is over and the text after the last tag is never a piece.
  bool nextPiece();

  // The current tag, upper-cased (same length as on the page).
  TextView tag() const { return tag_; }
  TextView piece() const { return piece_; }

  // Offsets in tag() of every "<" it holds (the first is always 0).
  const std::vector<std::size_t>& tagOpenings() const { return openings_; }

 private:
  void takeTag(std::size_t begin, std::size_t end);

  TextView text_;
  std::size_t position_ = 0;
  std::size_t tagEnd_ = 0;
  Text tag_;
  std::vector<std::size_t> openings_;
  TextView piece_;
};

// Substring tests of an upper-cased tag against patterns that all begin with
// "<", each pattern numbered with its rule. A pattern can only start at a "<"
// of the tag, so only those places are compared, and only against the
// patterns whose second character matches.
class TagRules {
 public:
  struct Pattern {
    TextView text;
    int rule;
  };

  TagRules(std::initializer_list<Pattern> patterns);

  // The lowest rule number among the patterns the tag contains; 0 for none.
  int firstRule(const TagWalk& walk) const;

 private:
  int ruleAt(TextView rest) const;

  static constexpr std::size_t kBuckets = 128;
  std::vector<Pattern> buckets_[kBuckets];
};

// Whether `text` contains `pattern` (any pattern, exact comparison).
inline bool contains(TextView text, TextView pattern) { return text.find(pattern) != TextView::npos; }

}  // namespace placewise
