// The meeting selection page scanners: the date list, the meetings with
// their link codes and names, and every meeting's race options.
#include "readers/selection_scanner.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "readers/numeric_value.hpp"
#include "readers/page_normaliser.hpp"
#include "readers/tag_walk.hpp"

namespace placewise {
namespace {

// The start tag of the date list and the start tag of a meeting's name
// option, as they read once upper-cased.
constexpr TextView kDateListTag = u"<SELECT NAME=\"DATE\" ONCHANGE=\"NEWDATE(THIS);\" SIZE=\"1\">";
constexpr TextView kNameOptionTag = u"<OPTION VALUE=\"\">";
constexpr TextView kSectionText = u"3. Click GO to have your data delivered to you.";
constexpr TextView kSelectedOption = u"<OPTION SELECTED";
constexpr TextView kRaceOption = u"<OPTION VALUE";
constexpr TextView kNameAttribute = u"NAME=";

enum Rule { kOther = 0, kDateList = 1, kSelectStart, kSelectEnd, kLayout, kFormEnd };

const TagRules& selectionTagRules() {
  static const TagRules rules{
      {kDateListTag, kDateList}, {u"<SELECT>", kSelectStart}, {u"<SELECT ", kSelectStart},
      {u"</SELECT>", kSelectEnd}, {u"<HR>", kLayout},          {u"<HR ", kLayout},
      {u"<TABLE ", kLayout},      {u"<TABLE>", kLayout},       {u"</TABLE>", kLayout},
      {u"<TR>", kLayout},         {u"<TR ", kLayout},          {u"</TR>", kLayout},
      {u"<TD>", kLayout},         {u"<TD ", kLayout},          {u"</TD>", kLayout},
      {u"</A>", kLayout},         {u"</FORM>", kFormEnd},
  };
  return rules;
}

// The page's meetings come after its date list; both scans share these steps
// and differ only in whether the date list is read.
class SelectionScan {
 public:
  SelectionScan(MeetingSelection& data, bool readsDates) : data_(data), readsDates_(readsDates) {
    data_.meetingCount = 1;
    if (readsDates_) data_.selectedDateIndex = 0;
  }

  void run(TextView page) {
    TagWalk walk(page);
    while (walk.nextTag()) {
      if (!takeTag(walk)) return;
      if (!walk.nextPiece()) return;
      if (!walk.piece().empty()) takePiece(walk.tag(), walk.piece());
    }
  }

 private:
  // Classifies the tag and runs the name step; false at the form's end.
  bool takeTag(const TagWalk& walk) {
    int rule = selectionTagRules().firstRule(walk);
    if (rule == kDateList && !readsDates_) rule = kSelectStart;
    switch (rule) {
      case kDateList: inDateSelect_ = true; break;
      case kSelectEnd: endRaceList(); break;
      case kFormEnd: return false;
      default: break;
    }
    if (sectionReached_) takeName(walk.tag());
    return true;
  }

  void endRaceList() {
    if (!sectionReached_ || !inRaceSelect_) return;
    data_.raceCounts[meetingSlot(data_.meetingCount)] = lastRaceNo_;
    lastRaceNo_ = 0;
    inRaceSelect_ = false;
    ++data_.meetingCount;
  }

  // A NAME attribute: "M..." is a meeting's link code, "N..." opens its race
  // list. One character after "NAME=" (the opening quotation mark) is skipped.
  void takeName(TextView tag) {
    const std::size_t at = tag.find(kNameAttribute);
    if (at == TextView::npos) return;
    const std::size_t start = at + kNameAttribute.size() + 1;
    if (start >= tag.size()) return;
    const std::size_t end = tag.find(u'"', start);
    if (end == TextView::npos || end == start) return;
    const TextView value = tag.substr(start, end - start);
    if (value[0] == u'M') {
      data_.meetingLinks[meetingSlot(data_.meetingCount)] = lowerCase(value);
      currentMeeting_ = data_.meetingCount;
    } else if (value[0] == u'N') {
      inRaceSelect_ = true;
    }
  }

  void takePiece(TextView tag, TextView piece) {
    if (readsDates_ && inDateSelect_) takeDate(tag, piece);
    if (contains(piece, kSectionText)) sectionReached_ = true;
    if (sectionReached_ && !inRaceSelect_ && contains(tag, kNameOptionTag))
      data_.meetingNames[meetingSlot(currentMeeting_)] = trimSpaces(piece);
    if (sectionReached_ && inRaceSelect_ && contains(tag, kRaceOption)) takeRaceOption(piece);
  }

  void takeDate(TextView tag, TextView piece) {
    if (dateCounter_ > kLastDateSlot) throw ScanFailure("more than 31 dates before the selected date");
    data_.meetingDates[static_cast<std::size_t>(dateCounter_)] = Text(piece);
    ++dateCounter_;
    if (tag.starts_with(kSelectedOption)) {
      inDateSelect_ = false;
      data_.selectedDateIndex = dateCounter_ - 1;
    }
  }

  void takeRaceOption(TextView piece) {
    const Text trimmed = trimSpaces(piece);
    if (trimmed.empty()) throw ScanFailure("empty race option");
    const TextView firstWord = TextView(trimmed).substr(0, trimmed.find(u' '));
    const double raceNumber = numericValue(firstWord.substr(1));
    storeRaceEntry(data_, Text(piece), currentMeeting_, raceNumber);
    lastRaceNo_ = static_cast<int>(std::nearbyint(raceNumber));
  }

  static std::size_t meetingSlot(int meeting) {
    if (meeting < 1 || meeting > kLastMeetingSlot) throw ScanFailure("meeting slot outside 1..50");
    return static_cast<std::size_t>(meeting);
  }

  MeetingSelection& data_;
  const bool readsDates_;
  bool sectionReached_ = false;
  bool inRaceSelect_ = false;
  bool inDateSelect_ = false;
  int dateCounter_ = 0;
  int currentMeeting_ = 0;
  int lastRaceNo_ = 0;
};

// A whole number in 1..50, rounded to the nearest (halves to even).
std::optional<std::size_t> slotNumber(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= 1 && rounded <= 50)) return std::nullopt;
  return static_cast<std::size_t>(rounded);
}

}  // namespace

MeetingSelection& selectionData() {
  static MeetingSelection data;
  return data;
}

// A read error (a directory, a failing disk) may come as a stream failure
// from inside the stream buffer; running out of memory is not caught here.
Text readFileText(const std::filesystem::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return fromAnsi(bytes);
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

Text scanSelectionPage(Text& pageText, MeetingSelection& data) {
  SelectionScan scan(data, true);
  normalisePageText(pageText);
  scan.run(pageText);
  return {};
}

Text scanDatePage(Text& pageText, MeetingSelection& data) {
  SelectionScan scan(data, false);
  normalisePageText(pageText);
  scan.run(pageText);
  return {};
}

Text scanPreviousPage(Text& pageText, MeetingSelection& data) {
  constexpr int kDatesTaken = 5;
  data.meetingCount = 1;
  normalisePageText(pageText);
  TagWalk walk(pageText);
  bool inDateSelect = false;
  int dateCounter = 0;
  while (walk.nextTag()) {
    // The date list's own tag also contains "<SELECT ".
    if (contains(walk.tag(), u"<SELECT ")) inDateSelect = true;
    if (!walk.nextPiece()) break;
    if (walk.piece().empty() || !inDateSelect) continue;
    data.meetingDates[static_cast<std::size_t>(dateCounter)] = Text(walk.piece());
    if (++dateCounter == kDatesTaken) break;
  }
  return {};
}

void storeRaceEntry(MeetingSelection& data, const Text& optionText, double meeting, double race) {
  if (optionText.empty()) throw ScanFailure("empty race option");
  const TextView text = optionText;
  const std::size_t firstSpace = text.find(u' ');
  const TextView w1 = text.substr(0, firstSpace);
  if (w1.empty()) throw ScanFailure("race option begins with a space");
  const auto meetingSlot = slotNumber(meeting);
  const auto raceSlot = slotNumber(race);
  if (!meetingSlot || !raceSlot) throw ScanFailure("meeting or race outside 1..50");
  MeetingRaces& races = data.meetingRaces[*meetingSlot];
  races.raceNo[*raceSlot] = Text(w1.substr(1));
  if (firstSpace == TextView::npos) throw ScanFailure("race option without a time");
  const std::size_t secondSpace = text.find(u' ', firstSpace + 1);
  const TextView w2 = text.substr(firstSpace + 1, secondSpace == TextView::npos ? TextView::npos
                                                                                : secondSpace - firstSpace - 1);
  races.raceTime[*raceSlot] = Text(w2);
  const TextView length = text.substr(text.rfind(u' ') + 1);
  races.raceLength[*raceSlot] = Text(length);
  // The track name runs from the third word up to and including the space
  // before the last word; fewer than three words leave no room for it.
  const std::ptrdiff_t trackLength = static_cast<std::ptrdiff_t>(text.size()) -
                                     static_cast<std::ptrdiff_t>(w1.size() + w2.size() + length.size()) - 2;
  if (trackLength < 0) throw ScanFailure("race option with fewer than three words");
  const std::size_t trackStart = std::min(w1.size() + w2.size() + 2, text.size());
  races.trackName[*raceSlot] = Text(text.substr(trackStart, static_cast<std::size_t>(trackLength)));
}

}  // namespace placewise
