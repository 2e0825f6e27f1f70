// The results page scanner: counts tables and rows in the tag walk, gathers
// each cell's text pieces, and reads the header row and the placing rows as
// they end. The first row that cannot be a placing ends the scan.
#include "readers/result_page_scanner.hpp"

#include <algorithm>

#include "readers/page_normaliser.hpp"
#include "readers/tag_walk.hpp"

namespace placewise {
namespace {

enum Rule { kOther = 0, kTableStart, kTableEnd, kRowStart, kRowEnd, kCellStart, kCellEnd };

// Each tag is listed both with and without attributes, as "<TD>" and "<TD ", so the two forms
// count alike.
const TagRules& resultTagRules() {
  static const TagRules rules{
      {u"<TABLE ", kTableStart}, {u"<TABLE>", kTableStart}, {u"</TABLE>", kTableEnd},
      {u"<TR>", kRowStart},      {u"<TR ", kRowStart},      {u"</TR>", kRowEnd},
      {u"<TD>", kCellStart},     {u"<TD ", kCellStart},     {u"</TD>", kCellEnd},
  };
  return rules;
}

constexpr int kHeaderTable = 1;
constexpr int kPlacingTable = 2;
constexpr std::size_t kMostCells = 16;
constexpr int kMostRunnerNo = 99;
constexpr TextView kNbsp = u"\\~";  // what the normaliser makes of "&nbsp;"

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0'; }

// The cell's text without surrounding white space and non-breaking spaces.
Text cleaned(TextView text) {
  // The loop repeats because white space and "\~" can alternate. For " \~ 5", the first pass drops
  // the space and then "\~", and the second pass drops the inner space, leaving "5".
  for (bool changed = true; changed;) {
    changed = false;
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1), changed = true;
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1), changed = true;
    if (text.starts_with(kNbsp)) text.remove_prefix(kNbsp.size()), changed = true;
    if (text.ends_with(kNbsp)) text.remove_suffix(kNbsp.size()), changed = true;
  }
  return Text(text);
}

// Digits only, from 1 to `most`.
std::optional<int> wholeNumber(TextView text, int most) {
  // At most three characters keeps the value below 1000, so it cannot overflow. Leading zeros
  // pass, so "007" reads as 7.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value < 1 || value > most) return std::nullopt;
  return value;
}

// An empty cell is no dividend; otherwise digits with at most one full stop
// and two decimals, after an optional "$". False for anything else.
bool readDividend(TextView text, std::optional<double>& out) {
  out.reset();
  if (text.empty()) return true;
  if (text.front() == u'$') text.remove_prefix(1);
  const std::size_t point = text.find(u'.');
  const TextView whole = text.substr(0, point);
  const TextView fraction = point == TextView::npos ? TextView() : text.substr(point + 1);
  const auto digits = [](TextView t) {
    return std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  };
  // A stop with no decimals, as in "3.", fails, and so does a missing whole part, as in ".5".
  if (whole.empty() || whole.size() > 6 || fraction.size() > 2 || !digits(whole) || !digits(fraction) ||
      (point != TextView::npos && fraction.empty()))
    return false;
  // The digits are read exactly as hundredths. "$12.5" splits into "12" and "5": 12 becomes 1250,
  // which gives 12.5. Six whole digits keep this well within long.
  long hundredths = 0;
  for (char16_t c : whole) hundredths = hundredths * 10 + (c - u'0');
  for (std::size_t i = 0; i < 2; ++i) hundredths = hundredths * 10 + (i < fraction.size() ? fraction[i] - u'0' : 0);
  out = hundredths / 100.0;
  return true;
}

class ResultPageScan {
 public:
  RaceResultPage run(TextView page) {
    TagWalk walk(page);
    // Each tag is classified before the piece after it is taken, so a piece joins the cell only
    // when that tag left a cell open. A step that returns false ends the loop before the next
    // piece is read.
    while (walk.nextTag() && step(resultTagRules().firstRule(walk)) && walk.nextPiece())
      if (inCell_) cell_.append(walk.piece());
    // result_ is moved out, so each scan object serves one page.
    return std::move(result_);
  }

 private:
  // False when the scan ends here.
  bool step(int rule) {
    switch (rule) {
      case kTableStart:
        // Row numbers restart in each table. A third table start ends the scan, since only the
        // header and placing tables are read.
        ++tableNo_, rowNo_ = 0, inCell_ = false;
        return tableNo_ <= kPlacingTable;
      case kTableEnd:
        return tableEnd();
      case kRowStart:
        ++rowNo_, cells_.clear(), inCell_ = false;
        return true;
      case kCellStart:
        cell_.clear(), inCell_ = true;
        return true;
      case kCellEnd:
        // Cells past the sixteenth are dropped. A cell end with no open cell adds nothing.
        if (inCell_ && cells_.size() < kMostCells) cells_.push_back(cleaned(cell_));
        inCell_ = false;
        return true;
      case kRowEnd:
        inCell_ = false;
        return rowEnd();
      default:
        return true;
    }
  }

  bool tableEnd() {
    if (tableNo_ != kPlacingTable) return true;
    // This is reached only at the placing table's end, so a scan stopped earlier by a bad row
    // leaves complete false.
    result_.complete = !result_.placings.empty() && result_.starters > 0;
    return false;
  }

  bool rowEnd() {
    // Only the header table's first row is read. The placing table's first row holds the column
    // names, so placings start at row 2.
    if (tableNo_ == kHeaderTable && rowNo_ == 1) readHeader();
    if (tableNo_ == kPlacingTable && rowNo_ > 1) return readPlacing();
    return true;
  }

  void readHeader() {
    constexpr TextView kStarters = u"Starters ";
    if (!cells_.empty()) result_.meetingName = cells_[0];
    if (cells_.size() > 1) result_.dateText = cells_[1];
    if (cells_.size() > 2) result_.raceNo = wholeNumber(cells_[2], kMostRunnerNo).value_or(0);
    // cells_[10] is the eleventh cell, so "Starters 12" gives 12. A cell that does not begin with
    // "Starters " leaves starters at 0.
    if (cells_.size() > 10 && TextView(cells_[10]).starts_with(kStarters))
      result_.starters = wholeNumber(TextView(cells_[10]).substr(kStarters.size()), kMostRunnerNo).value_or(0);
  }

  bool readPlacing() {
    std::vector<ResultPlacing>& placings = result_.placings;
    const int count = static_cast<int>(placings.size()) + 1;
    // A starters value of 0 sets no limit.
    if (cells_.size() < 2 || count > kMostResultPlacings || (result_.starters > 0 && count > result_.starters))
      return false;
    ResultPlacing placing;
    const auto place = wholeNumber(cells_[0], kMostResultPlacings);
    const auto runnerNo = wholeNumber(cells_[1], kMostRunnerNo);
    if (!place || !runnerNo) return false;
    // A place must be the next in order or repeat the last one. After places 1, 2, 2, the fourth
    // row needs 4 (the count) or 2 again, and 3 ends the scan.
    const bool deadHeat = !placings.empty() && *place == placings.back().place;
    const bool listed =
        std::any_of(placings.begin(), placings.end(), [&](const ResultPlacing& p) { return p.runnerNo == *runnerNo; });
    if ((*place != count && !deadHeat) || listed) return false;
    placing.place = *place;
    placing.runnerNo = *runnerNo;
    const TextView none;
    // Cells 3 and 4 hold the win and place dividends. A missing cell counts as empty and leaves
    // that dividend unset.
    if (!readDividend(cells_.size() > 3 ? TextView(cells_[3]) : none, placing.winDividend) ||
        !readDividend(cells_.size() > 4 ? TextView(cells_[4]) : none, placing.placeDividend))
      return false;
    placings.push_back(placing);
    return true;
  }

  RaceResultPage result_;
  int tableNo_ = 0;
  int rowNo_ = 0;
  bool inCell_ = false;
  Text cell_;
  std::vector<Text> cells_;
};

}  // namespace

RaceResultPage scanResultPage(Text& pageText) {
  // Normalising first turns each "&nbsp;" into the "\~" that cleaned strips from cell edges.
  normalisePageText(pageText);
  return ResultPageScan().run(pageText);
}

}  // namespace placewise
