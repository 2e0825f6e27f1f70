// The race form page scanner: counts tables, rows, cells and horizontal
// rules in the tag walk and files every text piece through storeRaceField.
#include "readers/race_page_scanner.hpp"

#include <climits>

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

bool containsStakes(TextView piece) {
  constexpr TextView kStakes = u"STAKES";
  if (piece.size() < kStakes.size()) return false;
  for (std::size_t i = 0; i + kStakes.size() <= piece.size(); ++i) {
    std::size_t k = 0;
    while (k < kStakes.size() && (piece[i + k] & 0xFFDF) == kStakes[k]) ++k;
    if (k == kStakes.size()) return true;
  }
  return false;
}

class RacePageScan {
 public:
  explicit RacePageScan(RaceRecordStore& store) : store_(store) { store_.runnerIndex = 0; }

  // Runs the walk; true when it ended at the second horizontal rule. The
  // gathered link text is kept however the scan ends.
  bool run(TextView page) {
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
  bool walk(TextView page) {
    TagWalk walk(page);
    while (walk.nextTag()) {
      classify(raceTagRules().firstRule(walk));
      if (!walk.nextPiece()) return false;
      if (!walk.piece().empty()) takePiece(walk.piece(), walk.tag() == u"</A>");
      if (ruleCount_ == 2) return true;
    }
    return false;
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

  void takePiece(TextView piece, bool exactLinkEnd) {
    gather(piece);
    if (exactLinkEnd) {
      storeRaceField(store_, tableNo_, trimSpacesView(gathered()), columnNo_);
      store_.linkText.clear();
      lastPiece_ = {};
      afterLink_ = false;
    } else {
      storeRaceField(store_, tableNo_, trimSpacesView(piece), columnNo_);
    }
    if (!stakesSeen_ && ruleCount_ <= 1 && columnNo_ <= kLastHeadingColumn) ++columnNo_;
    // Row mode starts at the runner table's "Stakes" heading; a race named
    // "... Stakes" in the page title or header table must not start it early.
    if (!stakesSeen_ && tableNo_ >= kRunnerTable && containsStakes(piece)) stakesSeen_ = true;
  }

  // The gathered text is the last piece itself until a piece after a link
  // end tag is joined to it; only then is it copied.
  void gather(TextView piece) {
    if (!afterLink_) {
      lastPiece_ = piece;
      return;
    }
    keepLinkText();
    store_.linkText.push_back(u' ');
    store_.linkText.append(piece);
  }

  TextView gathered() const { return lastPiece_.data() != nullptr ? lastPiece_ : TextView(store_.linkText); }

  void keepLinkText() {
    if (lastPiece_.data() == nullptr) return;
    store_.linkText.assign(lastPiece_);
    lastPiece_ = {};
  }

  RaceRecordStore& store_;
  int tableNo_ = 0;
  int columnNo_ = 0;
  int ruleCount_ = 0;
  bool stakesSeen_ = false;
  bool afterLink_ = false;
  TextView lastPiece_;  // when set, the gathered text (not yet copied)
};

}  // namespace

Text scanRacePage(Text& pageText, RaceRecordStore& store, const std::function<void()>& onSecondRule) {
  RacePageScan scan(store);
  normalisePageText(pageText);
  if (scan.run(pageText) && onSecondRule) onSecondRule();
  return {};
}

}  // namespace placewise
