// The stand-in form-guide service's content: a deterministic race day for
// every date (seeded by the date alone) and the pages that carry it, rendered
// as the service serves them (Windows-1252 bytes, CR LF line ends).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/text.hpp"

namespace placewise::demo {

using Date = std::chrono::year_month_day;

struct Runner {
  Text runnerNo;   // "4", or "4 scr" for a scratched runner
  Text form;       // digits, x and 0; may be empty, at most five characters
  Text horseName;  // no parentheses; may carry accented letters
  int barrier = 0; // 1 to the field size, each once
  Text jockey;
  Text weight;     // kilograms ("54.5"), now and then stones ("9") or pounds ("126")
  Text api, win, place, stakes;
};

struct Race {
  int number = 0;
  Text time;    // "13:05"
  Text length;  // "1200m"
  Text raceName;
  std::array<Text, 11> header;  // the header table's cells; cell 3 is the race number
  std::vector<Runner> runners;
};

struct Meeting {
  // Six digits: the day (its day number modulo 10000) and two for the
  // meeting, so a race address finds its date. The page names it "M" + code.
  std::string code;
  Text name;         // "Rosehill Gardens"
  Text trackName;    // "ROSEHILL GARDENS": the track as the race entries show it
  std::vector<Race> races;  // numbered 1, 2, 3, ...
};

struct RaceDay {
  Date date;
  std::vector<Meeting> meetings;
};

// The seed every random draw for `date` starts from.
std::uint64_t daySeed(Date date);

// The race day of `date`: 3 to 8 meetings of 6 to 10 races of 6 to 20 runners.
// The same date always gives the same day.
RaceDay generateDay(Date date);

const Meeting* findMeeting(const RaceDay& day, std::string_view code);
// The date whose meetings carry `code`: the one nearest `near` (within five
// thousand days) whose day number ends in the code's first four digits.
std::optional<Date> meetingCodeDate(std::string_view code, Date near);
const Race* findRace(const Meeting& meeting, int number);

// The dates the selection page for `pageDate` offers, oldest first: the
// seven days before `today` and today when `pageDate` lies among them,
// otherwise the seven days before `pageDate` and `pageDate` itself. The page
// marks `pageDate` as the selected one.
std::vector<Date> offeredDates(Date pageDate, Date today);

// "dd/mm/yyyy", as the date list shows a date.
std::string dateListText(Date date);
// "yyyymmdd", as the dated selection page address carries it.
std::string dateQuery(Date date);
// Reads "YYYY-MM-DD" (dashes) or "YYYYMMDD"; nothing for anything else or a
// date that does not exist.
std::optional<Date> parseDate(std::string_view text);

// "R3 13:05 ROSEHILL GARDENS 1200m": a race's option text on the selection page.
Text raceEntry(const Meeting& meeting, const Race& race);

// What the race page scanner stores for a runner's nine cells: the texts as
// they stand, "\~" for an empty cell (served as &nbsp;), and the horse name
// joined with two spaces to its barrier in parentheses.
std::array<Text, 9> scannedRunnerFields(const Runner& runner);

// The pages, as Windows-1252 bytes with CR LF line ends.
// The selection page of `day` as served on `today` (undated when they agree).
std::string renderSelectionPage(const RaceDay& day, Date today);
std::string renderRacePage(const RaceDay& day, const Meeting& meeting, const Race& race);
// The race's results page: its header table as on the race page with
// "Starters N" in cell 11, then the first four places (see results.hpp).
std::string renderResultPage(const RaceDay& day, const Meeting& meeting, const Race& race);

// The maker's web site: the 460 by 60 banner, the tips page, the empty page.
std::string bannerPage();
std::string tipsPage();
std::string blankPage();

}  // namespace placewise::demo
