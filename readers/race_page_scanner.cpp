// The race form page scanner: counts tables, rows, cells and horizontal
// rules in the tag walk and files every text piece through storeRaceField.
// One scan serves 16-bit text and a saved page's code-page bytes: it only
// tells ASCII characters apart, which both forms spell alike at the same
// places, so the bytes need decoding only where a text is kept.
#include "readers/race_page_scanner.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>

#include "readers/page_normaliser.hpp"
#include "readers/tag_walk.hpp"

namespace placewise {
namespace {

enum Rule {
  kOther = 0,
  kRule = 1,
  kTableStart,
  kTableEnd,
  kRowStart,
  kRowEnd,
  kCellStart,
  kCellEnd,
  kLinkEnd,
};

const TagRules& raceTagRules() {
  static const TagRules rules{
      {u"<HR>", kRule},         {u"<HR ", kRule},      {u"<TABLE ", kTableStart},
      {u"<TABLE>", kTableStart}, {u"</TABLE>", kTableEnd}, {u"<TR>", kRowStart},
      {u"<TR ", kRowStart},     {u"</TR>", kRowEnd},   {u"<TD>", kCellStart},
      {u"<TD ", kCellStart},    {u"</TD>", kCellEnd},  {u"</A>", kLinkEnd},
  };
  return rules;
}

constexpr int kRunnerTable = 2;
constexpr int kLastHeadingColumn = 11;

// Counters cannot wrap, however many tags a page holds.
void addOne(int& counter) {
  if (counter < INT_MAX) ++counter;
}

template <typename Char>
using View = std::basic_string_view<Char>;

// A character's code; a byte stands for the code page's character, which is
// the byte's own value wherever either is ASCII.
char16_t unit(char16_t c) { return c; }
char16_t unit(char c) { return static_cast<unsigned char>(c); }

template <typename Char>
bool containsStakes(View<Char> piece) {
  constexpr TextView kStakes = u"STAKES";
  if (piece.size() < kStakes.size()) return false;
  for (std::size_t i = 0; i + kStakes.size() <= piece.size(); ++i) {
    std::size_t k = 0;
    while (k < kStakes.size() && (unit(piece[i + k]) & 0xFFDF) == kStakes[k]) ++k;
    if (k == kStakes.size()) return true;
  }
  return false;
}

template <typename Char>
bool isLinkEnd(View<Char> tag) {
  constexpr TextView kLinkEnd = u"</A>";
  return tag.size() == kLinkEnd.size() &&
         std::equal(tag.begin(), tag.end(), kLinkEnd.begin(), [](Char c, char16_t k) { return unit(c) == k; });
}

template <typename Char>
View<Char> trimmed(View<Char> text) {
  const std::size_t first = text.find_first_not_of(Char(' '));
  if (first == View<Char>::npos) return {};
  return text.substr(first, text.find_last_not_of(Char(' ')) - first + 1);
}

// Text to keep, from a piece of either form of page.
void assignText(Text& out, TextView piece) { out.assign(piece); }
void assignText(Text& out, std::string_view piece) { fromAnsi(piece, out); }
void appendText(Text& out, TextView piece) { out.append(piece); }
void appendText(Text& out, std::string_view piece) {
  const std::size_t at = out.size();
  out.resize(at + piece.size());
  for (std::size_t i = 0; i < piece.size(); ++i) out[at + i] = charFromAnsi(piece[i]);
}

template <typename Char>
class RacePageScan {
 public:
  explicit RacePageScan(RaceRecordStore& store) : store_(store) { store_.runnerIndex = 0; }

  // Runs the walk; true when it ended at the second horizontal rule. The
  // gathered link text is kept however the scan ends.
  bool run(View<Char> page) {
    try {
      const bool atSecondRule = walk(page);
      keepLinkText();
      return atSecondRule;
    } catch (...) {
      keepLinkText();
      throw;
    }
  }

 private:
  bool walk(View<Char> page) {
    BasicTagWalk<Char> walk(page);
    while (walk.nextTag()) {
      classify(ruleOf(walk));
      if (!walk.nextPiece()) return false;
      if (!walk.piece().empty()) takePiece(walk.piece(), isLinkEnd(walk.tag()));
      if (ruleCount_ == 2) return true;
    }
    return false;
  }

  int ruleOf(const BasicTagWalk<Char>& walk) {
    if constexpr (std::is_same_v<Char, char>) return rules_.firstRule(walk, memo_);
    else return rules_.firstRule(walk);
  }

  void classify(int rule) {
    switch (rule) {
      case kRule:
        if (ruleCount_ <= 1) ++ruleCount_;
        if (!stakesSeen_) columnNo_ = 1;
        break;
      case kTableStart: addOne(tableNo_); break;
      case kRowEnd:
        if (stakesSeen_) {
          columnNo_ = 1;
          addOne(store_.runnerIndex);
        }
        break;
      case kCellEnd:
        if (stakesSeen_) {
          addOne(columnNo_);
          afterLink_ = false;
        }
        break;
      case kLinkEnd: afterLink_ = true; break;
      default: break;
    }
  }

  void takePiece(View<Char> piece, bool exactLinkEnd) {
    gather(piece);
    if (exactLinkEnd) {
      if (lastPiece_.data() != nullptr) file(trimmed(lastPiece_));
      else file(trimSpacesView(store_.linkText));
      store_.linkText.clear();
      lastPiece_ = {};
      afterLink_ = false;
    } else {
      file(trimmed(piece));
    }
    if (!stakesSeen_ && ruleCount_ <= 1 && columnNo_ <= kLastHeadingColumn) ++columnNo_;
    // Row mode starts at the runner table's "Stakes" heading; a race named
    // "... Stakes" in the page title or header table must not start it early.
    if (!stakesSeen_ && tableNo_ >= kRunnerTable && containsStakes(piece)) stakesSeen_ = true;
  }

  // Files a piece of cell text; a piece of bytes is decoded only when the
  // store keeps it, into the field it goes to.
  void file(TextView text) { storeRaceField(store_, tableNo_, text, columnNo_); }
  void file(std::string_view bytes) { storeRaceFieldBytes(store_, tableNo_, bytes, columnNo_); }

  // The gathered text is the last piece itself until a piece after a link
  // end tag is joined to it; only then is it copied.
  void gather(View<Char> piece) {
    if (!afterLink_) {
      lastPiece_ = piece;
      return;
    }
    keepLinkText();
    store_.linkText.push_back(u' ');
    appendText(store_.linkText, piece);
  }

  void keepLinkText() {
    if (lastPiece_.data() == nullptr) return;
    assignText(store_.linkText, lastPiece_);
    lastPiece_ = {};
  }

  RaceRecordStore& store_;
  const TagRules& rules_ = raceTagRules();  // looked up once, not for every tag
  int tableNo_ = 0;
  int columnNo_ = 0;
  int ruleCount_ = 0;
  bool stakesSeen_ = false;
  bool afterLink_ = false;
  View<Char> lastPiece_;  // when set, the gathered text (not yet copied)
  TagRules::Memo memo_;   // for a page of bytes
};

template <typename Char>
void scanPage(std::basic_string<Char>& page, RaceRecordStore& store, const std::function<void()>& onSecondRule) {
  RacePageScan<Char> scan(store);
  normalisePageText(page);
  if (scan.run(page) && onSecondRule) onSecondRule();
}

}  // namespace

Text scanRacePage(Text& pageText, RaceRecordStore& store, const std::function<void()>& onSecondRule) {
  scanPage(pageText, store, onSecondRule);
  return {};
}

void scanSavedRacePage(std::string& pageBytes, RaceRecordStore& store, const std::function<void()>& onSecondRule) {
  scanPage(pageBytes, store, onSecondRule);
}

}  // namespace placewise
