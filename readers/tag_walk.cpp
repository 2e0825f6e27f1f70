// The shared tag walk and the tag rule tables of the page scanners.
#include "readers/tag_walk.hpp"

#include "readers/char_search.hpp"

namespace placewise {

bool TagWalk::nextTag() {
  // After a piece the walk already stands on the next "<".
  const bool onTag = position_ < text_.size() && text_[position_] == u'<';
  const std::size_t begin = onTag ? position_ : findChar(text_, u'<', position_);
  if (begin == kNotFound) return false;
  const std::size_t end = findChar(text_, u'>', begin + 1);
  if (end == kNotFound) return false;
  takeTag(begin, end);
  return true;
}

bool TagWalk::nextPiece() {
  const std::size_t next = findChar(text_, u'<', tagEnd_ + 1);
  if (next == kNotFound) return false;
  piece_ = text_.substr(tagEnd_ + 1, next - tagEnd_ - 1);
  position_ = next;
  return true;
}

// Copies the tag upper-cased into the reused buffer, noting each "<".
void TagWalk::takeTag(std::size_t begin, std::size_t end) {
  const std::size_t length = end - begin + 1;
  tag_.resize(length);
  openings_.clear();
  const char16_t* source = text_.data() + begin;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = source[i];
    if (c == u'<') openings_.push_back(i);
    tag_[i] = upperFast(c);
  }
  tagEnd_ = end;
  position_ = end + 1;
}

TagRules::TagRules(std::initializer_list<Pattern> patterns) {
  for (const Pattern& p : patterns)
    if (p.text.size() >= 2 && p.text[1] < kBuckets) buckets_[p.text[1]].push_back(p);
}

int TagRules::ruleAt(TextView rest) const {
  if (rest.size() < 2 || rest[1] >= kBuckets) return 0;
  int best = 0;
  for (const Pattern& p : buckets_[rest[1]])
    if ((best == 0 || p.rule < best) && rest.starts_with(p.text)) best = p.rule;
  return best;
}

int TagRules::firstRule(const TagWalk& walk) const {
  int best = 0;
  for (std::size_t at : walk.tagOpenings()) {
    const int rule = ruleAt(walk.tag().substr(at));
    if (rule != 0 && (best == 0 || rule < best)) best = rule;
  }
  return best;
}

}  // namespace placewise
