// The meeting selection scanners, storeRaceEntry and readFileText.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_pages.hpp"
#include "readers/selection_scanner.hpp"

namespace placewise {
namespace {

using testing::fixturePage;

// Shortens toUtf8, so expectations can compare against plain string literals.
std::string u8(const Text& t) { return toUtf8(t); }

// The four texts storeRaceEntry keeps for one race, each as UTF-8.
struct RaceFields {
  std::string raceNo, time, track, length;
};

// Reads slot number of meeting meeting as given; this helper checks no bounds.
RaceFields race(const MeetingSelection& data, int meeting, int number) {
  const MeetingRaces& r = data.meetingRaces[meeting];
  return {u8(r.raceNo[number]), u8(r.raceTime[number]), u8(r.trackName[number]), u8(r.raceLength[number])};
}

// Each field is compared on its own, so a failure names the field; context names the case.
void expectRace(const MeetingSelection& data, int meeting, int number, const RaceFields& expected,
                const std::string& context = {}) {
  const RaceFields got = race(data, meeting, number);
  EXPECT_EQ(got.raceNo, expected.raceNo) << context;
  EXPECT_EQ(got.time, expected.time) << context;
  EXPECT_EQ(got.track, expected.track) << context;
  EXPECT_EQ(got.length, expected.length) << context;
}

TEST(ScanSelectionPage, ReadsDatesMeetingsAndRaces) {
  MeetingSelection data;
  Text page = fixturePage("selection_page.html");
  scanSelectionPage(page, data);

  // Dates fill from slot 0, and the empty slot 3 ends the list read from this page.
  EXPECT_EQ(u8(data.meetingDates[0]), "Thu 10 Dec 2026");
  EXPECT_EQ(u8(data.meetingDates[2]), "Sat 12 Dec 2026");
  EXPECT_TRUE(data.meetingDates[3].empty());
  EXPECT_EQ(data.selectedDateIndex, 2);

  // Names sit in slots 1 and 2 while the count is 3: meetings start at slot 1, and the count is
  // one more than the last slot filled. The edge cases bear this out, with no meeting giving 1 and
  // one meeting giving 2.
  EXPECT_EQ(data.meetingCount, 3);
  EXPECT_EQ(u8(data.meetingLinks[1]), "m120101");
  EXPECT_EQ(u8(data.meetingLinks[2]), "m120102");
  EXPECT_EQ(u8(data.meetingNames[1]), "Randwick");
  EXPECT_EQ(u8(data.meetingNames[2]), "Rosehill Gardens");
  EXPECT_EQ(data.raceCounts[1], 3);
  EXPECT_EQ(data.raceCounts[2], 2);
  // The track name keeps the space that follows it in the option text.
  expectRace(data, 1, 3, {"3", "13:40", "RANDWICK ", "2000m"});
  expectRace(data, 2, 1, {"1", "12:45", "ROSEHILL GARDENS ", "1100m"});
  EXPECT_TRUE(data.meetingLinks[3].empty()) << "nothing after the form's end is read";
}

// The dates and the selected index set beforehand survive the scan, but meetingCount is recomputed
// from the page, going from 9 to 3.
TEST(ScanDatePage, ReadsTheMeetingsAndLeavesTheDatesAlone) {
  MeetingSelection data;
  data.meetingDates[0] = ascii("kept");
  data.selectedDateIndex = 7;
  data.meetingCount = 9;
  Text page = fixturePage("selection_page.html");
  scanDatePage(page, data);
  EXPECT_EQ(u8(data.meetingDates[0]), "kept");
  // This slot stays empty although the page lists dates, so the date list is not read at all.
  EXPECT_TRUE(data.meetingDates[1].empty());
  EXPECT_EQ(data.selectedDateIndex, 7);
  EXPECT_EQ(data.meetingCount, 3);
  EXPECT_EQ(u8(data.meetingNames[2]), "Rosehill Gardens");
}

// A date list in the form the scanner recognises, with D1 marked as selected.
const std::string kDateList =
    "<select name=\"date\" onchange=\"newdate(this);\" size=\"1\"><option>D0</option>"
    "<option selected>D1</option></select>";
// The instruction text. The first edge case shows that without it no meeting is read.
const std::string kSection = "<p>3. Click GO to have your data delivered to you.</p>";

// Builds a link input named "m" plus code, a name option whose value is exactly "", and a select
// named "n" plus code with one option per race text. For example, meeting("1", "Alpha", {"R1 10:00
// A 1000m"}) yields link m1, name Alpha and race 1.
std::string meeting(const std::string& code, const std::string& name, const std::vector<std::string>& races) {
  std::string out = "<input name=\"m" + code + "\"><option value=\"\">" + name + "</option>";
  out += "<select name=\"n" + code + "\">";
  for (const auto& r : races) out += "<option value=\"x\">" + r + "</option>";
  return out + "</select>";
}

TEST(ScanSelectionPage, EdgesOfThePage) {
  const std::vector<std::string> eightRaces = {"R1 10:00 A 1000m", "R2 10:30 A 1000m", "R3 11:00 A 1000m",
                                               "R4 11:30 A 1000m", "R5 12:00 A 1000m", "R6 12:30 A 1000m",
                                               "R7 13:00 A 1000m", "R8 13:30 A 1000m"};
  // Race 12 follows races 1 to 8, so the count of 12 comes from the last option's number, not from
  // the nine options.
  std::vector<std::string> skipping = eightRaces;
  skipping.push_back("R12 15:00 A 1000m");
  struct Case {
    const char* name;
    std::string page;
    int meetingCount;
    // -1 means the value preset before the scan was left alone.
    int raceCount;  // raceCounts[1]
    std::string meetingName;
  } cases[] = {
      {"without the instruction text there are no meetings",
       kDateList + meeting("1", "Alpha", eightRaces) + "</form>", 1, -1, ""},
      {"a list of races 1 to 8 counts 8", kDateList + kSection + meeting("1", "Alpha", eightRaces) + "</form>", 2,
       8, "Alpha"},
      {"the last race option sets the count", kDateList + kSection + meeting("1", "Alpha", skipping) + "</form>",
       2, 12, "Alpha"},
      {"without the form's end the page is read to its last tag",
       kDateList + kSection + meeting("1", "Alpha", eightRaces) + meeting("2", "Beta", eightRaces) + "<p>", 3, 8,
       "Alpha"},
      {"a name option with a further attribute is no name option",
       kDateList + kSection + "<input name=\"m1\"><option value=\"\" class=\"x\">Alpha</option></form>", 1, -1,
       ""},
      {"a name option with single quotes is no name option",
       kDateList + kSection + "<input name=\"m1\"><option value=''>Alpha</option></form>", 1, -1, ""},
  };
  for (const auto& c : cases) {
    MeetingSelection data;
    // Preset so that a case which reads no meeting shows raceCounts[1] untouched.
    data.raceCounts[1] = -1;
    Text page = ascii(c.page);
    EXPECT_NO_THROW(scanSelectionPage(page, data)) << c.name;
    EXPECT_EQ(data.meetingCount, c.meetingCount) << c.name;
    EXPECT_EQ(data.raceCounts[1], c.raceCount) << c.name;
    EXPECT_EQ(u8(data.meetingNames[1]), c.meetingName) << c.name;
  }
}

// Only the listed slots 1 and 12 are written; slot 10 keeps "old".
TEST(ScanSelectionPage, RacesNotListedKeepWhatTheyHeld) {
  MeetingSelection data;
  data.meetingRaces[1].raceNo[10] = ascii("old");
  Text page = ascii(kDateList + kSection + meeting("1", "Alpha", {"R1 10:00 A 1000m", "R12 15:00 A 1000m"}));
  scanSelectionPage(page, data);
  EXPECT_EQ(u8(data.meetingRaces[1].raceNo[10]), "old");
  EXPECT_EQ(u8(data.meetingRaces[1].raceNo[12]), "12");
}

TEST(ScanSelectionPage, DateTexts) {
  MeetingSelection data;
  Text page = ascii(
      "<select name=\"DATE\" onChange=\"NewDate(this);\" size=\"1\"><option>D0</option> <option>D2</option>"
      "<option selected>D3</option><option>D4</option></select>");
  scanSelectionPage(page, data);
  // DATE and onChange in other letter cases are still recognised. The spaces between the first two
  // options take slot 1, so D2 and D3 land in slots 2 and 3.
  EXPECT_EQ(u8(data.meetingDates[1]), " ") << "a piece of spaces between options is a date";
  EXPECT_EQ(u8(data.meetingDates[3]), "D3");
  EXPECT_EQ(data.selectedDateIndex, 3);
  // D4 follows the selected option and is not stored.
  EXPECT_TRUE(data.meetingDates[4].empty());
}

// A date list with no selected option and no closing tag.
std::string manyDates(int count) {
  std::string page = "<select name=\"date\" onchange=\"newdate(this);\" size=\"1\">";
  for (int i = 0; i < count; ++i) page += "<option>D" + std::to_string(i) + "</option>";
  return page;
}

// The instruction text, then meetings with codes 1 to count, each with one race.
std::string manyMeetings(int count) {
  std::string page = kSection;
  for (int i = 1; i <= count; ++i) page += meeting(std::to_string(i), "Track", {"R1 10:00 A 1000m"});
  return page;
}

// Each failure ends the scan with a ScanFailure; `kept` checks what stayed.
TEST(ScanSelectionPage, Failures) {
  struct Case {
    const char* name;
    std::string page;
    // Checks what the scan stored before it threw. Forty dates fill slots 0 to 30 before failing.
    // The 51st link code fails after 50 meetings are complete, with meetingCount at 51. A race
    // number of 51 fails after link m1 is stored. A single letter, a letter without a number, or a
    // leading space stores no race number.
    bool (*kept)(const MeetingSelection&);
  } cases[] = {
      {"more than 31 dates without a selected one", manyDates(40),
       [](const MeetingSelection& d) { return u8(d.meetingDates[30]) == "D30"; }},
      {"a 51st meeting's link code", manyMeetings(51),
       [](const MeetingSelection& d) { return d.meetingCount == 51 && d.raceCounts[50] == 1; }},
      {"a name option before any link code", kSection + "<option value=\"\">Alpha</option>",
       [](const MeetingSelection& d) { return d.meetingCount == 1; }},
      {"a race option before any link code", kSection + "<select name=\"n1\"><option value=1>R1 10:00 A 1000m</option>",
       [](const MeetingSelection& d) { return d.meetingCount == 1; }},
      {"a race option of spaces", kSection + meeting("1", "Alpha", {"R1 10:00 A 1000m", "   "}),
       [](const MeetingSelection& d) { return u8(d.meetingRaces[1].raceNo[1]) == "1"; }},
      {"a race number of a single letter", kSection + meeting("1", "Alpha", {"R 10:00 A 1000m"}),
       [](const MeetingSelection& d) { return d.meetingRaces[1].raceNo[1].empty(); }},
      {"a race number without a number", kSection + meeting("1", "Alpha", {"RX 10:00 A 1000m"}),
       [](const MeetingSelection& d) { return d.meetingRaces[1].raceNo[1].empty(); }},
      {"a race number above 50", kSection + meeting("1", "Alpha", {"R51 10:00 A 1000m"}),
       [](const MeetingSelection& d) { return u8(d.meetingLinks[1]) == "m1"; }},
      {"a race option beginning with a space", kSection + meeting("1", "Alpha", {" R1 10:00 A 1000m"}),
       [](const MeetingSelection& d) { return d.meetingRaces[1].raceNo[1].empty(); }},
      {"a race option of two words", kSection + meeting("1", "Alpha", {"R4 10:00"}),
       [](const MeetingSelection& d) {
         // The time is stored before the missing third word fails the scan, so the track stays
         // empty.
         return u8(d.meetingRaces[1].raceTime[4]) == "10:00" && d.meetingRaces[1].trackName[4].empty();
       }},
  };
  for (const auto& c : cases) {
    MeetingSelection data;
    Text page = ascii(c.page);
    EXPECT_THROW(scanSelectionPage(page, data), ScanFailure) << c.name;
    EXPECT_TRUE(c.kept(data)) << c.name;
  }
}

TEST(StoreRaceEntry, CutsTheOptionText) {
  struct Case {
    const char* text;
    double meeting, race;
    int meetingSlot, raceSlot;
    // The option text is cut at spaces. The first word, less its letter, is the race number, the
    // second is the time, the last is the length, and the words between form the track, each
    // followed by its space. A doubled space makes the time empty and pushes "12:30" into the
    // track; a trailing space makes the length empty. Slots come from rounding half to even:
    // meeting 2.5 goes to slot 2, race 3.5 to slot 4 and race 1.5 to slot 2.
    RaceFields expected;
  } cases[] = {
      {"R3 12:30 ROSE HILL 1200m", 1, 3, 1, 3, {"3", "12:30", "ROSE HILL ", "1200m"}},
      {"R3 12:30 RANDWICK 1200m", 2.5, 3.5, 2, 4, {"3", "12:30", "RANDWICK ", "1200m"}},
      {"R1 12:30 1200m", 1, 1, 1, 1, {"1", "12:30", "", "1200m"}},
      {"R2  12:30 X 1000m", 1, 2, 1, 2, {"2", "", "12:30 X ", "1000m"}},
      {"R7 12:30 X 1000m ", 50, 7, 50, 7, {"7", "12:30", "X 1000m ", ""}},
      {"Q 12:30 X 1000m", 1, 1.5, 1, 2, {"", "12:30", "X ", "1000m"}},
  };
  for (const auto& c : cases) {
    MeetingSelection data;
    storeRaceEntry(data, ascii(c.text), c.meeting, c.race);
    expectRace(data, c.meetingSlot, c.raceSlot, c.expected, c.text);
  }
}

TEST(StoreRaceEntry, Failures) {
  struct Case {
    const char* text;
    double meeting, race;
    // Only "R1" and "R1 10:00" store race number 1 before failing. The other cases throw before
    // anything is stored: an empty text, a leading space, meeting 0, meeting 50.51 (which rounds
    // to 51), race 0.5 (which rounds to 0), race 51, NaN and -1e300.
    const char* storedRaceNo;  // at meeting 1, race 1
  } cases[] = {
      {"", 1, 1, ""},
      {" R1 10:00 A 1000m", 1, 1, ""},
      {"R1 10:00 A 1000m", 0, 1, ""},
      {"R1 10:00 A 1000m", 1, 0.5, ""},
      {"R1 10:00 A 1000m", 50.51, 1, ""},
      {"R1 10:00 A 1000m", 1, 51, ""},
      {"R1 10:00 A 1000m", 1, std::nan(""), ""},
      {"R1 10:00 A 1000m", 1, -1e300, ""},
      {"R1", 1, 1, "1"},
      {"R1 10:00", 1, 1, "1"},
  };
  for (const auto& c : cases) {
    MeetingSelection data;
    EXPECT_THROW(storeRaceEntry(data, ascii(c.text), c.meeting, c.race), ScanFailure)
        << c.text << " " << c.meeting << " " << c.race;
    EXPECT_EQ(u8(data.meetingRaces[1].raceNo[1]), c.storedRaceNo) << c.text;
  }
}

// After the first select that carries attributes, the next five texts become dates 0 to 4, even
// when they come after the list ends. Slot 5 and the selected index are never written.
TEST(ScanPreviousPage, TakesFiveTextsAfterTheFirstSelectWithAttributes) {
  struct Case {
    const char* name;
    const char* page;
    std::vector<std::string> dates;  // meetingDates 0..4 after the scan
  } cases[] = {
      {"five options of many", "<p>x</p><select name=\"date\"><option>A<option>B<option>C<option>D<option>E<option>F<p>",
       {"A", "B", "C", "D", "E"}},
      {"pieces of spaces and texts after the list count",
       "<select size=1><option>A</option> <option>B</option></select><p>after</p><p>more</p><p>",
       {"A", " ", "B", "after", "more"}},
      {"a select without attributes starts nothing",
       "<select><option>A</option></select><p>", {"k0", "k1", "k2", "k3", "k4"}},
      {"fewer than five texts keep the rest", "<SELECT id=d><option>A</option><option>B<p>",
       {"A", "B", "k2", "k3", "k4"}},
  };
  for (const auto& c : cases) {
    MeetingSelection data;
    for (int i = 0; i < 5; ++i) data.meetingDates[i] = ascii("k" + std::to_string(i));
    data.meetingDates[5] = ascii("k5");
    // Preset to 4 so the expectation below shows the scan setting it to 1, even when no select
    // starts anything.
    data.meetingCount = 4;
    data.selectedDateIndex = 3;
    Text page = ascii(c.page);
    EXPECT_NO_THROW(scanPreviousPage(page, data)) << c.name;
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i) got.push_back(u8(data.meetingDates[i]));
    EXPECT_EQ(got, c.dates) << c.name;
    EXPECT_EQ(u8(data.meetingDates[5]), "k5") << c.name;
    EXPECT_EQ(data.meetingCount, 1) << c.name;
    EXPECT_EQ(data.selectedDateIndex, 3) << c.name;
  }
}

TEST(ReadFileText, ReadsEveryByteThroughTheCodePage) {
  const auto path = std::filesystem::temp_directory_path() / "placewise_read_file_text.html";
  {
    std::ofstream out(path, std::ios::binary);
    // Written in binary, so the \r\n reaches the file as two bytes.
    out << "a\r\n\x80\x81\xE9";
  }
  // Each byte becomes one character through the code page, and \r\n is kept with no newline
  // translation.
  EXPECT_EQ(readFileText(path), (Text{u'a', u'\r', u'\n', u'\u20AC', u'\u0081', u'\u00E9'}));
  std::filesystem::remove(path);
}

TEST(ReadFileText, GivesAnEmptyTextWhenTheFileCannotBeRead) {
  // Both a missing path and a folder give an empty text rather than an exception.
  for (const auto& path : {std::filesystem::path("/nonexistent/placewise/access.html"),
                           std::filesystem::temp_directory_path()})
    EXPECT_TRUE(readFileText(path).empty()) << path;
  MeetingSelection data;
  Text page = readFileText("/nonexistent/placewise/access.html");
  // An empty page scans without a failure and leaves meetingCount at 1, meaning no meetings.
  scanSelectionPage(page, data);
  EXPECT_EQ(data.meetingCount, 1);
}

// The address-space limit leaves no room for the sanitizers' shadow memory.
#if !defined(__SANITIZE_ADDRESS__)
// Reads `path` with 64 MiB of address space to spare: exit status 3 when
// that runs out as std::bad_alloc, 0 when the read returned.
[[noreturn]] void readWithLittleMemory(const std::filesystem::path& path) {
  // On Linux, the first field of /proc/self/statm is the process's whole size in pages.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  // The current size in bytes plus 64 MiB, which is 67108864 bytes.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
  const rlimit space{limit, limit};
  // Soft and hard limits are set alike, so the process cannot raise the limit again.
  setrlimit(RLIMIT_AS, &space);
  try {
    readFileText(path);
  } catch (const std::bad_alloc&) {
    // _exit skips destructors and exit handlers in this child. Status 3 tells a bad_alloc apart
    // from a read that returned, which gives 0.
    _exit(3);
  }
  _exit(0);
}

TEST(ReadFileTextDeathTest, AFileTooLargeForMemoryIsAFailureNotAnEmptyPage) {
  // The process id in the name keeps test runs running at the same time off each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("placewise_huge_" + std::to_string(getpid()) + ".html");
  std::ofstream(path).close();
  // 256 MiB, which is 268435456 bytes, more than the 64 MiB the child has to spare.
  std::filesystem::resize_file(path, 256u << 20);
  // EXPECT_EXIT runs the reader in a child process, so the address-space limit never reaches this
  // test process. Code 3 requires the read to throw bad_alloc rather than return an empty text.
  EXPECT_EXIT(readWithLittleMemory(path), ::testing::ExitedWithCode(3), "");
  std::filesystem::remove(path);
}
#endif

}  // namespace
}  // namespace placewise
