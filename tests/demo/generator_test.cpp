// The generated race days: same day for the same date, counts within their
// ranges, the variety the program must cope with, dates and meeting codes,
// and the byte shape of the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "demo/generator.hpp"
#include "demo/page_layout.hpp"
#include "demo_test_support.hpp"

namespace placewise::demo {
namespace {

using namespace std::chrono;

// Each date is generated twice and both pages are compared byte for byte, so generateDay must
// depend only on the date and keep no state between calls. The race page used is the last race of
// the last meeting, so the comparison reaches the end of each day's data.
TEST(Generator, SameDateGivesSameDayAndPages) {
  for (Date date : testing::manyDates()) {
    RaceDay first = generateDay(date), second = generateDay(date);
    EXPECT_EQ(renderSelectionPage(first, date), renderSelectionPage(second, date));
    const Meeting& meeting = first.meetings.back();
    EXPECT_EQ(renderRacePage(first, meeting, meeting.races.back()),
              renderRacePage(second, second.meetings.back(), second.meetings.back().races.back()));
  }
  // Two neighbouring dates must give different selection pages, so a generator that ignored its
  // date would fail here.
  EXPECT_NE(renderSelectionPage(generateDay(Date{2026y / 12 / 12}), Date{2026y / 12 / 12}),
            renderSelectionPage(generateDay(Date{2026y / 12 / 13}), Date{2026y / 12 / 13}));
}

// The ranges are 3 to 8 meetings a day, 6 to 10 races a meeting and 6 to 20 runners a race. ASSERT
// stops the whole test at the first count out of range, because the loops below index by these
// counts.
TEST(Generator, CountsAndFieldsStayWithinTheirRanges) {
  for (Date date : testing::manyDates()) {
    RaceDay day = generateDay(date);
    ASSERT_GE(day.meetings.size(), 3u);
    ASSERT_LE(day.meetings.size(), 8u);
    std::set<std::string> codes;
    for (const Meeting& meeting : day.meetings) {
      codes.insert(meeting.code);
      EXPECT_EQ(meeting.code.size(), 6u);
      // Given the generated day's own date as today, each meeting code must decode back to that
      // date.
      EXPECT_EQ(meetingCodeDate(meeting.code, date), date);
      ASSERT_GE(meeting.races.size(), 6u);
      ASSERT_LE(meeting.races.size(), 10u);
      for (std::size_t r = 0; r < meeting.races.size(); ++r) {
        const Race& race = meeting.races[r];
        // Race numbers are 1-based and follow vector order, and header cell index 2 carries the
        // same number as text. For example, races[0] is number 1 with header[2] equal to "1".
        EXPECT_EQ(race.number, static_cast<int>(r + 1));
        EXPECT_EQ(race.header[2], ascii(std::to_string(race.number)));
        ASSERT_GE(race.runners.size(), 6u);
        ASSERT_LE(race.runners.size(), 20u);
        std::vector<int> barriers;
        for (const Runner& runner : race.runners) {
          barriers.push_back(runner.barrier);
          EXPECT_LE(runner.form.size(), 5u);
          // Form may hold only the digits and 'x'. The name must hold none of the five listed
          // characters. The failure messages print the offending text as UTF-8.
          EXPECT_EQ(runner.form.find_first_not_of(u"0123456789x"), Text::npos) << toUtf8(runner.form);
          EXPECT_EQ(runner.horseName.find_first_of(u"()<>&"), Text::npos) << toUtf8(runner.horseName);
        }
        // Once sorted, the barriers must run exactly 1..n with no gaps or repeats. For example, 8
        // runners give barriers 1 through 8.
        std::sort(barriers.begin(), barriers.end());
        for (std::size_t b = 0; b < barriers.size(); ++b) EXPECT_EQ(barriers[b], static_cast<int>(b + 1));
      }
    }
    // The set drops duplicates, so equal sizes mean no two meetings on one day share a code.
    EXPECT_EQ(codes.size(), day.meetings.size());
  }
}

// Over a few weeks every kind of content the readers and the tip engine
// treat specially turns up.
TEST(Generator, ContentVariesAsTheProgramMeetsIt) {
  std::set<std::string> seen;
  // Each label is recorded once at most, however often the feature turns up.
  auto note = [&](bool present, const char* what) {
    if (present) seen.insert(what);
  };
  // These are 28 consecutive days starting 1 November 2026.
  for (int n = 0; n < 28; ++n) {
    // Adding days through sys_days carries correctly across month ends, from 30 November to 1
    // December.
    RaceDay day = generateDay(Date{sys_days{Date{2026y / 11 / 1}} + days{n}});
    for (const Meeting& meeting : day.meetings) {
      note(meeting.name.find(u' ') != Text::npos, "two-word track");
      for (const Race& race : meeting.races) {
        note(upperCase(race.raceName).find(u"STAKES") != Text::npos, "stakes race name");
        for (const Runner& runner : race.runners) {
          note(runner.form.empty(), "empty form");
          note(runner.form.size() == 5, "five-figure form");
          note(runner.form.find(u'x') != Text::npos, "spell");
          note(runner.runnerNo.ends_with(u" scr"), "scratched");
          note(runner.barrier >= 10, "two-digit barrier");
          note(toAnsi(runner.horseName).find_first_of("\xE9\xF1\xE8\xFC") != std::string::npos, "accented name");
          // The weight text must parse as a number, because std::stod throws otherwise and fails
          // the test. Values under 20 count as stones and over 100 as pounds, and a decimal point
          // marks a half kilogram.
          double weight = std::stod(toUtf8(runner.weight));
          note(weight < 20, "stones");
          note(weight > 100, "pounds");
          note(toUtf8(runner.weight).find('.') != std::string::npos, "half kilogram");
        }
      }
    }
  }
  // note inserts only these eleven labels, so set equality means every feature appeared at least
  // once in the four weeks.
  EXPECT_EQ(seen, (std::set<std::string>{"two-word track", "stakes race name", "empty form", "five-figure form",
                                         "spell", "scratched", "two-digit barrier", "accented name", "stones",
                                         "pounds", "half kilogram"}));
}

// Pages checked are the selection page, the three fixed pages and the first race page of each
// meeting.
TEST(Generator, PagesAreWindows1252WithCrLfLineEnds) {
  Date date{2026y / 11 / 7};
  RaceDay day = generateDay(date);
  std::vector<std::string> pages = {renderSelectionPage(day, date), bannerPage(), tipsPage(), blankPage()};
  for (const Meeting& meeting : day.meetings) pages.push_back(renderRacePage(day, meeting, meeting.races.front()));
  for (const std::string& page : pages) {
    // Every page must end in CRLF. ASSERT stops the test here, before the counts below run on a
    // page that lacks it.
    ASSERT_TRUE(page.ends_with("\r\n"));
    auto count = [&page](std::string_view what) {
      std::size_t n = 0;
      // The search restarts one byte after each match. For example, "a\r\nb\n" counts 1 for "\r\n"
      // and 2 for "\n".
      for (auto at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
      return n;
    };
    // The CRLF count must equal both the LF count and the CR count, so any lone LF or lone CR
    // makes a difference.
    EXPECT_EQ(count("\r\n"), count("\n")) << "a bare line feed";
    EXPECT_EQ(count("\r\n"), count("\r")) << "a bare carriage return";
    EXPECT_EQ(page.find("\xC3"), std::string::npos) << "UTF-8 bytes in a Windows-1252 page";
  }
  EXPECT_LE(bannerPage().size(), 32767u);
}

// Only two shapes are accepted, YYYY-MM-DD and YYYYMMDD, and only for real calendar dates. 29
// February is accepted for 2028 and rejected for 2027, and month 13, an unpadded month, slashes,
// empty text, seven digits and a leading sign are all rejected.
TEST(Generator, ParsesOnlyRealDates) {
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  const Case cases[] = {
      {"2026-12-12", Date{2026y / 12 / 12}}, {"20261212", Date{2026y / 12 / 12}},
      {"2028-02-29", Date{2028y / 2 / 29}},  {"2027-02-29", std::nullopt},
      {"20261301", std::nullopt},            {"2026-1-12", std::nullopt},
      {"2026/12/12", std::nullopt},          {"", std::nullopt},
      {"2026121", std::nullopt},             {"+0261212", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDate(c.text), c.expected) << c.text;
}

TEST(Generator, OffersTheWeekEndingTodayOrTheAskedDate) {
  Date today{2026y / 12 / 12};
  struct Case {
    Date page;
    Date first, last;
  };
  const Case cases[] = {
      {today, Date{2026y / 12 / 5}, today},
      {Date{2026y / 12 / 5}, Date{2026y / 12 / 5}, today},
      {Date{2026y / 12 / 4}, Date{2026y / 11 / 27}, Date{2026y / 12 / 4}},
      {Date{2027y / 1 / 2}, Date{2026y / 12 / 26}, Date{2027y / 1 / 2}},
  };
  for (const Case& c : cases) {
    std::vector<Date> dates = offeredDates(c.page, today);
    ASSERT_EQ(dates.size(), 8u);
    EXPECT_EQ(dates.front(), c.first);
    EXPECT_EQ(dates.back(), c.last);
  }
  // The list text is DD/MM/YYYY and the query form is YYYYMMDD.
  EXPECT_EQ(dateListText(Date{2027y / 1 / 2}), "02/01/2027");
  EXPECT_EQ(dateQuery(Date{2027y / 1 / 2}), "20270102");
}

// A code drawn for a date more than a decade before today still decodes to that date. Codes of the
// wrong length, or holding a letter or a sign, give no date.
TEST(Generator, MeetingCodesFindTheirDateOrNothing) {
  Date today{2026y / 12 / 12};
  Date longAgo{2015y / 3 / 1};
  std::string code = generateDay(longAgo).meetings.front().code;
  EXPECT_EQ(meetingCodeDate(code, today), longAgo);
  for (const char* bad : {"", "12345", "1234567", "12a456", "-12345"}) EXPECT_FALSE(meetingCodeDate(bad, today)) << bad;
}

// The tags in upper case and the texts without the line breaks around them,
// white space between tags left out: what no layout may change.
std::vector<std::string> tagsAndTexts(const std::string& page) {
  std::vector<std::string> pieces;
  // The page is cut into alternating pieces. A tag runs through its '>' and a text runs up to the
  // next '<'.
  for (std::size_t at = 0; at < page.size();) {
    const bool tag = page[at] == '<';
    std::size_t end = tag ? page.find('>', at) + 1 : page.find('<', at);
    // A text after the last tag has no following '<', so it runs to the end of the page.
    if (end == std::string::npos) end = page.size();
    std::string piece = page.substr(at, end - at);
    // Tags are upper-cased so a layout that lowers tag case still compares equal.
    if (tag) std::transform(piece.begin(), piece.end(), piece.begin(), [](char c) { return std::toupper(c); });
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.pop_back();
    while (!piece.empty() && (piece.front() == '\n' || piece.front() == '\r')) piece.erase(0, 1);
    // Pieces of only spaces and tabs are dropped, but white space inside a text is kept.
    if (piece.find_first_not_of(" \t") != std::string::npos) pieces.push_back(piece);
    at = end;
  }
  return pieces;
}

// For each layout, the relaid page must contain a fragment typical of that layout and lack one
// character or sequence it must not use. Its tags and texts must equal those of the served page,
// and its name must map back to the same layout.
TEST(PageLayouts, ChangeOnlyTheWhiteSpaceBetweenTagsAndTheCaseOfTags) {
  const struct {
    PageLayout layout;
    std::string has;
    std::string lacks;
  } cases[] = {
      {PageLayout::Served, "<HR>\r\n<TABLE", "\t"},
      {PageLayout::Indented, "\r\n    <TABLE BORDER=\"0\" CELLPADDING=\"2\">\r\n      <TR>\r\n        <TD>", "\t"},
      {PageLayout::IndentedLf, "\n    <TABLE BORDER=\"0\" CELLPADDING=\"2\">\n      <TR>\n        <TD>", "\r"},
      {PageLayout::Tabs, "\r\n\t\t<TABLE BORDER=\"0\" CELLPADDING=\"2\">\r\n\t\t\t<TR>\r\n\t\t\t\t<TD>", "  <"},
      {PageLayout::LowerCase, "\r\n    <table BORDER=\"0\" CELLPADDING=\"2\">\r\n      <tr>\r\n        <td>", "<TD>"},
      {PageLayout::TagLines, "</A>\r\n (", "\t"},
      {PageLayout::OneLine, "<HR><TABLE", "\n"},
  };
  const Date date{2026y / 3 / 14};
  const RaceDay day = generateDay(date);
  const Meeting& meeting = day.meetings.front();
  const std::string served = renderRacePage(day, meeting, meeting.races.front());
  for (const auto& c : cases) {
    SCOPED_TRACE(layoutName(c.layout));
    // Each layout is produced from the same served race page, so any difference lies only in white
    // space between tags and tag case.
    const std::string page = relayPage(served, c.layout);
    EXPECT_NE(page.find(c.has), std::string::npos) << page;
    EXPECT_EQ(page.find(c.lacks), std::string::npos) << page;
    EXPECT_EQ(tagsAndTexts(page), tagsAndTexts(served));
    EXPECT_EQ(layoutFromName(layoutName(c.layout)), c.layout);
  }
}

}  // namespace
}  // namespace placewise::demo
