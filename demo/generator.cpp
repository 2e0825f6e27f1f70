// Builds the stand-in service's race day for a date from a small random
// generator seeded by the date, and renders its pages in the shapes the
// program's scanners read: tags and texts laid out so that every text piece
// lands where the scanners count it.
#include "demo/generator.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "demo/results.hpp"
#include "demo/rng.hpp"

namespace placewise::demo {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

const char* const kTracks[] = {
    "Randwick",     "Rosehill Gardens", "Flemington",     "Moonee Valley",  "Caulfield",
    "Eagle Farm",   "Doomben",          "Morphettville",  "Ascot",          "Gold Coast",
    "Warwick Farm", "Kembla Grange",    "Wagga Wagga",    "Sunshine Coast", "Canterbury Park",
    "Pakenham",     "Geelong",          "Ballarat",       "Bendigo",        "Gosford",
    "Newcastle",    "Hawkesbury",       "Port Macquarie", "Belmont Park",   "Alice Springs",
    "Launceston",   "Sandown Lakeside", "Mornington",     "Cranbourne",     "Scone",
};

const char* const kRaceNames[] = {
    "Maiden Plate",          "Class 1 Handicap",     "Benchmark 64 Handicap",
    "Benchmark 72 Handicap", "Open Handicap",        "Three Year Old Handicap",
    "Fillies and Mares Plate", "Golden Slipper Stakes", "Spring Sprint Stakes",
    "Tramway Stakes",        "Winter Cup",           "Café Racers Stakes",
    "Country Cup",           "Flying Handicap",      "Provincial Series Final",
    "Highway Handicap",      "Juvenile Stakes",      "Jockeys Challenge Plate",
};

const char* const kClasses[] = {"Group 1", "Group 3", "Listed", "Benchmark 64", "Benchmark 72",
                                "Class 1", "Maiden",  "Open",   "Restricted"};
const char* const kConditions[] = {"Good 3", "Good 4", "Soft 5", "Soft 6", "Heavy 8", "Firm 2"};
const char* const kRails[] = {"Rail True", "Rail +3m", "Rail +6m", "Rail +2m Entire"};
const int kLengths[] = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1800, 2000, 2200, 2400, 3200};

const char* const kNameFirst[] = {
    "Silver", "Golden", "Midnight", "Royal",  "Lucky",   "Thunder", "Desert",  "Ocean",
    "Rapid",  "Scarlet", "Northern", "Wild",  "Secret",  "Crystal", "Iron",    "Velvet",
    "Brave",  "Dancing", "Starlit",  "Copper", "Misty",  "Gallant", "Southern", "Burning",
};
const char* const kNameSecond[] = {
    "Comet",  "Arrow",   "Legend", "Storm",  "Empire",  "Spirit", "Rocket", "Harbour",
    "Flyer",  "Dream",   "Glory",  "Prince", "Lady",    "Echo",   "Ranger", "Melody",
    "Tiger",  "Mission", "Breeze", "Charm",  "Diamond", "Outlaw", "Summit", "Voyage",
};
const char* const kAccentedNames[] = {
    "Señor Café",  "Crème Brûlée", "Château Noir", "Déjà Vu",     "Jalapeño",
    "Façade",      "Über Cool",    "Mañana",       "Naïve Charm", "Piñata Party",
};
const char* const kJockeys[] = {
    "T. Nolan",  "K. Ashby",   "J. Peña",    "M. Hartley", "B. O'Leary", "S. Whitcombe",
    "R. Dunne",  "L. Gómez",   "C. Fenwick", "A. Trask",   "D. Moloney", "H. Ferris",
    "P. Quill",  "E. Marlowe", "G. Sutter",  "N. Bramble", "W. Corbett", "F. Lindqvist",
};

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Counts days from the `sys_days` epoch, 1970-01-01, so earlier dates give negative numbers. The
// meeting code, the seed and the date list all work on this count.
int dayNumber(Date date) { return static_cast<int>(sys_days{date}.time_since_epoch().count()); }

std::string twoDigits(unsigned n) {
  // `n % 100` keeps the output at two digits, so the buffer always suffices. Callers pass hours,
  // minutes, days, months and cents; no caller passes a year.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02u", n % 100);
  return buffer;
}

Text text(std::string_view utf8) { return fromUtf8(utf8); }
Text number(long n) { return ascii(std::to_string(n)); }

// "$35,000"
Text money(long amount) {
  std::string digits = std::to_string(amount);
  // Inserts commas from the right end leftward, so each insert leaves earlier positions alone.
  // "1234567" has size 7: i=4 gives "1234,567", then i=1 gives "1,234,567". Three digits or fewer
  // get no comma.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return ascii("$" + digits);
}

// Splits minutes since midnight into hours and minutes: 785 becomes "13:05".
Text clockTime(int minutes) { return ascii(twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60)); }

Text longDate(Date date) {
  // `c_encoding()` numbers Sunday as 0, which matches the order of kWeekdays. Months are 1-based,
  // hence the `- 1`.
  std::chrono::weekday weekday{sys_days{date}};
  return ascii(std::string(kWeekdays[weekday.c_encoding()]) + " " +
               std::to_string(static_cast<unsigned>(date.day())) + " " +
               kMonths[static_cast<unsigned>(date.month()) - 1] + " " +
               std::to_string(static_cast<int>(date.year())));
}

Text makeForm(Rng& rng) {
  // Each character is drawn from the 18 before the terminator, so the `- 1` keeps the terminating
  // null out. The digits 1 to 4 appear more than once, so they come up more often than the rest.
  static const char kFigures[] = "1234567890x1234123";
  // The length is drawn in a fixed order of draws. An empty form is possible, and it is served as
  // &nbsp; by `cell`.
  int length = rng.chance(8) ? 0 : rng.chance(18) ? 5 : rng.between(1, 4);
  std::string form;
  for (int i = 0; i < length; ++i) form += kFigures[rng.below(static_cast<int>(sizeof kFigures) - 1)];
  return ascii(form);
}

// Mostly kilograms in half steps; now and then stones or pounds.
Text makeWeight(Rng& rng) {
  if (rng.chance(7)) return number(rng.between(8, 10));
  if (rng.chance(7)) return number(rng.between(112, 135));
  // The weight is counted in half kilograms, so 100 to 124 halves gives 50 to 62 kg. An odd count
  // gets ".5": 109 gives "54.5".
  int halves = rng.between(100, 124);
  return halves % 2 == 0 ? number(halves / 2) : ascii(std::to_string(halves / 2) + ".5");
}

Text makeHorseName(Rng& rng, const std::vector<Runner>& field) {
  // Redraws until the name differs from every runner already in this race. Names are only kept
  // distinct within a race, not across the day. The pools hold far more names than a field has
  // runners, so the loop ends.
  for (;;) {
    Text name = rng.chance(6) ? text(rng.pick(kAccentedNames))
                              : text(std::string(rng.pick(kNameFirst)) + " " + rng.pick(kNameSecond));
    bool taken = std::any_of(field.begin(), field.end(),
                             [&](const Runner& r) { return r.horseName == name; });
    if (!taken) return name;
  }
}

std::vector<int> shuffledBarriers(Rng& rng, int count) {
  std::vector<int> barriers(count);
  for (int i = 0; i < count; ++i) barriers[i] = i + 1;
  // Swaps each position with one drawn at or below it, working from the end. The result holds
  // 1..count, each exactly once.
  for (int i = count - 1; i > 0; --i) std::swap(barriers[i], barriers[rng.below(i + 1)]);
  return barriers;
}

std::vector<Runner> makeField(Rng& rng) {
  int count = rng.between(6, 20);
  std::vector<int> barriers = shuffledBarriers(rng, count);
  // The scratchings are decided before the runners, but applied only after the whole field is
  // drawn.
  int scratchings = rng.chance(35) ? (rng.chance(25) ? 2 : 1) : 0;
  std::vector<Runner> field;
  for (int i = 0; i < count; ++i) {
    Runner runner;
    // The runner number is the position plus one. `resultTable` relies on this to find a runner by
    // `runnerNo - 1`.
    runner.runnerNo = number(i + 1);
    runner.form = makeForm(rng);
    runner.horseName = makeHorseName(rng, field);
    runner.barrier = barriers[i];
    runner.jockey = text(rng.pick(kJockeys));
    runner.weight = makeWeight(rng);
    runner.api = ascii(std::to_string(rng.between(0, 9)) + "." + twoDigits(rng.below(100)));
    runner.win = number(rng.between(0, 12));
    runner.place = number(rng.between(0, 20));
    runner.stakes = money(rng.between(0, 4000) * 50L);
    field.push_back(std::move(runner));
  }
  for (int s = 0; s < scratchings; ++s) {
    Runner& runner = field[rng.below(count)];
    // The same runner can be drawn twice. The space check stops a second " scr" from being added,
    // so two draws may scratch only one runner.
    if (runner.runnerNo.find(u' ') == Text::npos) runner.runnerNo += u" scr";
  }
  return field;
}

Race makeRace(Rng& rng, const Meeting& meeting, Date date, int raceNumber, int startMinute) {
  Race race;
  race.number = raceNumber;
  race.time = clockTime(startMinute);
  int metres = rng.pick(kLengths);
  race.length = ascii(std::to_string(metres) + "m");
  race.raceName = text(rng.pick(kRaceNames));
  race.runners = makeField(rng);
  // Eleven cells in page order, and index 2 holds the race number. The last cell, "Field N", is
  // the one the result page replaces with "Starters N".
  race.header = {meeting.name,
                 longDate(date),
                 number(raceNumber),
                 race.time,
                 race.raceName,
                 race.length,
                 text(rng.pick(kClasses)),
                 money(rng.between(20, 400) * 1000L),
                 text(rng.pick(kConditions)),
                 text(rng.pick(kRails)),
                 ascii("Field " + std::to_string(race.runners.size()))};
  return race;
}

std::vector<int> distinctTracks(Rng& rng, int count) {
  std::vector<int> all(std::size(kTracks));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  // Moves a distinct track index into each of the first `count` places and drops the rest. This
  // needs `count` to be no more than the size of kTracks, so no track repeats within a day.
  for (int i = 0; i < count; ++i) std::swap(all[i], all[i + rng.below(static_cast<int>(all.size()) - i)]);
  all.resize(count);
  return all;
}

Meeting makeMeeting(Rng& rng, Date date, int track, int slot) {
  Meeting meeting;
  char code[16];
  // The day number is folded into 0..9999 even when it is negative, then padded to four digits,
  // followed by the two-digit slot. Day 20005 with slot 42 gives "000542".
  std::snprintf(code, sizeof code, "%04d%02d", ((dayNumber(date) % 10000) + 10000) % 10000, slot);
  meeting.code = code;
  meeting.name = text(kTracks[track]);
  meeting.trackName = upperCase(meeting.name);
  int raceCount = rng.between(6, 10);
  // Racing starts at 11:00 plus a multiple of five minutes. Each later race follows 30, 35 or 40
  // minutes after the one before.
  int minute = 11 * 60 + 5 * rng.below(25);
  for (int number = 1; number <= raceCount; ++number) {
    meeting.races.push_back(makeRace(rng, meeting, date, number, minute));
    minute += 30 + 5 * rng.below(3);
  }
  return meeting;
}

// Page lines are built as Text and written once through the code page.
struct Page {
  // Holds every line as Text until `bytes` converts the whole page once. Each line ends with CR
  // LF.
  Text body;
  void line(TextView piece) {
    body += piece;
    body += u"\r\n";
  }
  void line(std::string_view asciiPiece) { line(ascii(asciiPiece)); }
  std::string bytes() const { return toAnsi(body); }
};

void pageHead(Page& page, TextView title) {
  page.line("<HTML>");
  page.line("<HEAD>");
  // Declares windows-1252 to match the single conversion that `Page::bytes` performs.
  page.line(R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1252">)");
  page.line(u"<TITLE>" + Text(title) + u"</TITLE>");
  page.line("</HEAD>");
  page.line(R"(<BODY BGCOLOR="#FFFFFF">)");
}

void pageEnd(Page& page) {
  page.line("</BODY>");
  page.line("</HTML>");
}

// An empty cell is served as &nbsp;, never as an empty `<TD>`. `scannedRunnerFields` mirrors this
// by turning an empty value into "\~".
Text cell(TextView content) { return u"<TD>" + Text(content.empty() ? u"&nbsp;" : content) + u"</TD>"; }

void dateList(Page& page, Date pageDate, Date today) {
  page.line("<B>1. Choose the date of the meetings:</B>");
  page.line(R"(<SELECT NAME="DATE" ONCHANGE="NEWDATE(this);" SIZE="1">)");
  std::vector<Date> dates = offeredDates(pageDate, today);
  for (const Date& date : dates) {
    // `offeredDates` always includes `pageDate`, so exactly one option carries SELECTED.
    const char* tag = date == pageDate ? "<OPTION SELECTED>" : "<OPTION>";
    page.line(tag + dateListText(date));
  }
  page.line("</SELECT>");
}

void meetingBlock(Page& page, const Meeting& meeting) {
  // The form field names are "M" and "N" followed by the six-digit code. This is how a posted
  // selection names its meeting, and how `meetingCodeDate` can recover the date. The meeting
  // select has a single option with an empty value.
  page.line(R"(<SELECT NAME="M)" + meeting.code + R"(" SIZE="1">)");
  page.line(u"<OPTION VALUE=\"\">" + meeting.name);
  page.line("</SELECT>");
  page.line(R"(<SELECT NAME="N)" + meeting.code + R"(" SIZE="1">)");
  for (const Race& race : meeting.races)
    page.line(ascii(R"(<OPTION VALUE=")" + std::to_string(race.number) + R"(">)") + raceEntry(meeting, race));
  page.line("</SELECT>");
  page.line("<BR>");
}

// The header table on one line and the heading row without white space:
// before the runner rows every text piece, spaces included, moves the column.
void raceTables(Page& page, const Race& race) {
  // Built as one string so the whole header table goes out on one line, with no line break between
  // cells.
  Text header = u"<TABLE BORDER=\"0\" CELLPADDING=\"2\"><TR>";
  for (const Text& content : race.header) header += cell(content);
  page.line(header + u"</TR></TABLE>");
  page.line(R"(<TABLE BORDER="1" CELLPADDING="2" CELLSPACING="0">)");
  std::string heading = "<TR>";
  // The heading cells are joined with no white space between them, so no stray text piece lands in
  // front of the runner rows.
  for (const char* name : {"No.", "Form", "Horse Name (Barrier)", "Jockey", "Wgt.", "API", "Win", "Pl.", "Stakes"})
    heading += std::string("<TD><B>") + name + "</B></TD>";
  page.line(heading + "</TR>");
  for (const Runner& runner : race.runners) {
    // The runner rows, unlike the lines above them, start with two spaces.
    Text row = u"  <TR>" + cell(runner.runnerNo) + cell(runner.form);
    // The horse cell links to "#H" plus the barrier and shows that barrier in parentheses after
    // the link, with one space between them.
    row += ascii("<TD><A HREF=\"#H" + std::to_string(runner.barrier) + "\">") + runner.horseName +
           ascii("</A> (" + std::to_string(runner.barrier) + ")</TD>");
    for (const Text* field : {&runner.jockey, &runner.weight, &runner.api, &runner.win, &runner.place, &runner.stakes})
      row += cell(*field);
    page.line(row + u"</TR>");
  }
  page.line("</TABLE>");
}

// "5.40"; an empty text for no dividend.
Text dividend(int cents) {
  // Works in cents: 540 gives "5.40" and 5 gives "0.05". Zero gives an empty text, which `cell`
  // serves as &nbsp;.
  return cents == 0 ? Text() : ascii(std::to_string(cents / 100) + "." + twoDigits(static_cast<unsigned>(cents % 100)));
}

// The placings table: the heading row, then a row per placing.
void resultTable(Page& page, const Race& race, const RaceResult& result) {
  page.line(R"(<TABLE BORDER="1" CELLPADDING="2" CELLSPACING="0">)");
  std::string heading = "<TR>";
  for (const char* name : {"Pl.", "No.", "Horse Name (Barrier)", "Win", "Place"})
    heading += std::string("<TD><B>") + name + "</B></TD>";
  page.line(heading + "</TR>");
  for (const Placing& placing : result.placings) {
    // Each placing's runner number must lie between 1 and the field size. The number doubles as an
    // index because `makeField` numbers runners by position.
    const Runner& runner = race.runners[placing.runnerNo - 1];
    Text row = u"  <TR>" + cell(number(placing.place)) + cell(number(placing.runnerNo));
    row += ascii("<TD><A HREF=\"#H" + std::to_string(runner.barrier) + "\">") + runner.horseName +
           ascii("</A> (" + std::to_string(runner.barrier) + ")</TD>");
    page.line(row + cell(dividend(placing.winCents)) + cell(dividend(placing.placeCents)) + u"</TR>");
  }
  page.line("</TABLE>");
}

}  // namespace

// The day number is shifted by a million before the unsigned cast, so any date less than a million
// days before 1970 seeds from a non-negative count.
std::uint64_t daySeed(Date date) { return 0x5EED0000ull + static_cast<std::uint64_t>(dayNumber(date) + 1'000'000); }

RaceDay generateDay(Date date) {
  Rng rng(daySeed(date));
  RaceDay day{date, {}};
  // The day is fixed by the exact sequence of draws from a single seed. Adding, removing or
  // reordering any draw anywhere in the chain changes every meeting and race drawn after it, for
  // every date.
  int meetingCount = rng.between(3, 8);
  std::vector<int> tracks = distinctTracks(rng, meetingCount);
  // Drawing the slots as a permutation keeps every meeting code of a day distinct. It also keeps
  // them two digits long.
  std::vector<int> slots = shuffledBarriers(rng, 89);  // 1..89, meeting slots become 10..98
  // Meetings are made in order, each continuing the same generator, so meeting m's races depend on
  // every meeting before it.
  for (int m = 0; m < meetingCount; ++m) day.meetings.push_back(makeMeeting(rng, date, tracks[m], slots[m] + 9));
  return day;
}

const Meeting* findMeeting(const RaceDay& day, std::string_view code) {
  // A linear scan that returns the first match, or null when no meeting carries the code.
  for (const Meeting& meeting : day.meetings)
    if (meeting.code == code) return &meeting;
  return nullptr;
}

const Race* findRace(const Meeting& meeting, int number) {
  for (const Race& race : meeting.races)
    if (race.number == number) return &race;
  return nullptr;
}

std::optional<Date> meetingCodeDate(std::string_view code, Date near) {
  // Anything other than exactly six ASCII digits is rejected before `stoi` runs.
  if (code.size() != 6 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int wanted = std::stoi(std::string(code.substr(0, 4)));
  int base = dayNumber(near);
  // Finds the forward distance from `near` to the wanted residue, then folds it into -5000..4999.
  // With near day 20000, "9998.." gives -2, so day 19998. "0005.." gives +5, so day 20005.
  int offset = ((wanted - base) % 10000 + 10000) % 10000;
  if (offset >= 5000) offset -= 10000;
  return Date{sys_days{days{base + offset}}};
}

std::vector<Date> offeredDates(Date pageDate, Date today) {
  int todayNo = dayNumber(today), pageNo = dayNumber(pageDate);
  // When `pageDate` is within the seven days before `today`, or is today, the list ends at today;
  // otherwise it ends at `pageDate`. With today at 100, page 96 gives 93..100, page 80 gives
  // 73..80, and page 105 gives 98..105. The list always holds eight dates.
  int last = (pageNo <= todayNo && pageNo >= todayNo - 7) ? todayNo : pageNo;
  std::vector<Date> dates;
  for (int n = last - 7; n <= last; ++n) dates.push_back(Date{sys_days{days{n}}});
  return dates;
}

std::string dateListText(Date date) {
  return twoDigits(static_cast<unsigned>(date.day())) + "/" + twoDigits(static_cast<unsigned>(date.month())) + "/" +
         std::to_string(static_cast<int>(date.year()));
}

std::string dateQuery(Date date) {
  char buffer[16];
  // Zero-pads month and day: 7 March 2024 gives "20240307".
  std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer;
}

std::optional<Date> parseDate(std::string_view text) {
  bool dashed = text.size() == 10;
  if (!dashed && text.size() != 8) return std::nullopt;
  // Ten characters need dashes at positions 4 and 7, and those positions are skipped when the
  // digits are collected. Any other non-digit fails.
  if (dashed && (text[4] != '-' || text[7] != '-')) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (dashed && (i == 4 || i == 7)) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits += text[i];
  }
  Date date{std::chrono::year{std::stoi(digits.substr(0, 4))},
            std::chrono::month{static_cast<unsigned>(std::stoi(digits.substr(4, 2)))},
            std::chrono::day{static_cast<unsigned>(std::stoi(digits.substr(6, 2)))}};
  // `ok()` turns away dates that do not exist, such as month 13 or 30 February. 29 February passes
  // only in leap years.
  if (!date.ok()) return std::nullopt;
  return date;
}

Text raceEntry(const Meeting& meeting, const Race& race) {
  return u"R" + number(race.number) + u" " + race.time + u" " + meeting.trackName + u" " + race.length;
}

std::array<Text, 9> scannedRunnerFields(const Runner& runner) {
  // The horse name skips this mapping. Its barrier is at least 1, so that field is never empty.
  auto scanned = [](const Text& value) { return value.empty() ? Text(u"\\~") : value; };
  return {scanned(runner.runnerNo), scanned(runner.form),
          runner.horseName + u"  (" + number(runner.barrier) + u")",
          scanned(runner.jockey), scanned(runner.weight), scanned(runner.api),
          scanned(runner.win), scanned(runner.place), scanned(runner.stakes)};
}

std::string renderSelectionPage(const RaceDay& day, Date today) {
  Page page;
  // The selection page is the head, the date list and instructions, the submit button, one block
  // per meeting, then the form's end.
  pageHead(page, u"Form Guide Delivery");
  page.line("<H2>Form Guide Delivery</H2>");
  page.line(R"(<FORM METHOD="POST" ACTION="/cgi-bin/qmr/memdeliver.pl">)");
  dateList(page, day.date, today);
  page.line("<P>2. Tick the meetings and races you want.</P>");
  page.line("<P>3. Click GO to have your data delivered to you.</P>");
  page.line(R"(<INPUT TYPE="SUBMIT" VALUE="GO">)");
  page.line("<BR>");
  for (const Meeting& meeting : day.meetings) meetingBlock(page, meeting);
  page.line("</FORM>");
  pageEnd(page);
  return page.bytes();
}

std::string renderRacePage(const RaceDay& day, const Meeting& meeting, const Race& race) {
  Page page;
  pageHead(page, meeting.name + u" Race " + number(race.number) + u" - " + race.raceName);
  page.line(u"<H3>" + meeting.name + u" - " + longDate(day.date) + u"</H3>");
  page.line("<HR>");
  raceTables(page, race);
  page.line("<HR>");
  page.line("<P>Form figures read from the right, latest run last; x marks a spell.</P>");
  pageEnd(page);
  return page.bytes();
}

std::string renderResultPage(const RaceDay& day, const Meeting& meeting, const Race& race) {
  // The result is worked out before any output, and its starters count feeds the header.
  const RaceResult result = raceResult(day.date, meeting, race);
  Page page;
  pageHead(page, meeting.name + u" Race " + number(race.number) + u" - Results");
  page.line(u"<H3>" + meeting.name + u" - " + longDate(day.date) + u"</H3>");
  page.line("<HR>");
  Text header = u"<TABLE BORDER=\"0\" CELLPADDING=\"2\"><TR>";
  // Copies every header cell but the last, so "Field N" is replaced by "Starters N" in the same
  // position.
  for (std::size_t c = 0; c + 1 < race.header.size(); ++c) header += cell(race.header[c]);
  page.line(header + cell(ascii("Starters " + std::to_string(result.starters))) + u"</TR></TABLE>");
  resultTable(page, race, result);
  page.line("<HR>");
  page.line("<P>Dividends per unit stake; runners sharing a place dead-heated.</P>");
  pageEnd(page);
  return page.bytes();
}

std::string bannerPage() {
  Page page;
  pageHead(page, u"Placewise");
  page.line(R"(<TABLE WIDTH="460" HEIGHT="60" CELLPADDING="0" CELLSPACING="0" BGCOLOR="#003366">)");
  page.line(R"(<TR><TD ALIGN="CENTER"><FONT FACE="Tahoma" SIZE="4" COLOR="#FFFFFF"><B>Placewise</B></FONT>)");
  page.line(R"(<FONT FACE="Tahoma" SIZE="2" COLOR="#FFCC00">each-way tips for every race</FONT></TD></TR>)");
  page.line("</TABLE>");
  pageEnd(page);
  return page.bytes();
}

std::string tipsPage() {
  Page page;
  pageHead(page, u"Placewise - Horse Racing Tips");
  page.line("<H1>Horse Racing Tips</H1>");
  page.line("<P>Placewise rates every runner on its form figures, the weight it carries and its barrier,");
  page.line("and names the three best-rated runners of each race as each-way tips.</P>");
  page.line("<P>Tips are a guide, not a promise. Please gamble responsibly.</P>");
  pageEnd(page);
  return page.bytes();
}

std::string blankPage() {
  Page page;
  // The blank page has no `pageHead`, so it carries no charset meta line. The whole document is a
  // single CR LF line.
  page.line("<HTML><HEAD><TITLE></TITLE></HEAD><BODY></BODY></HTML>");
  return page.bytes();
}

}  // namespace placewise::demo
