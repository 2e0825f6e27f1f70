// Page generators for the reader benchmarks.
#include "generated_pages.hpp"

#include <string>

namespace placewise::bench {
namespace {

// The race page gets this many runner rows, and each row's byte share in generatedRacePage is
// divided by it.
constexpr int kRunnerRows = 100;
constexpr int kMeetings = 50;
constexpr int kRacesPerMeeting = 12;

// prose picks words modulo 14, so this table must keep exactly 14 entries.
const char* const kWords[] = {"track", "firm",   "barrier", "settled", "midfield", "finished", "strongly",
                              "last",  "start",  "over",    "course",  "distance", "rated",    "chance"};

// Some sentence-like filler of `words` words.
std::string prose(int seed, int words) {
  // Word i is kWords[(seed * 7 + i * 3) % 14]: seed 1 gives "last" (index 7) and then "course"
  // (index 10).
  std::string out;
  for (int i = 0; i < words; ++i) {
    // Every ninth separator is "&nbsp;" rather than a space, at i = 9, 18, 27 and so on.
    if (i > 0) out += (i % 9 == 0) ? "&nbsp;" : " ";
    out += kWords[(seed * 7 + i * 3) % 14];
  }
  return out;
}

// News and links outside any table, until the page holds `bytes` bytes.
void addFiller(std::string& page, std::size_t bytes, int seed) {
  // Whole news blocks are added until the size reaches `bytes`, so the page can overshoot by one
  // block, and a page already that long gets none.
  for (int i = 0; page.size() < bytes; ++i) {
    page += "<div class=\"news\"><p>" + prose(seed + i, 30) + " <STRONG>" + prose(i, 3) + "</STRONG> <a href=\"/news?id=" +
            std::to_string(i) + "\">more</a> <em>" + prose(i + 1, 4) + "</em></p></div>\r\n";
  }
}

std::string cell(const std::string& text) { return "<td class=\"c\">" + text + "</td>"; }

}  // namespace

std::string generatedRacePage(std::size_t targetBytes) {
  std::string page = "<html>\r\n<head>\r\n<title>Race 4</title>\r\n</head>\r\n<body>\r\n";
  // Half the target goes to filler before any table, so the scanner has to pass a long run of
  // non-table text first.
  addFiller(page, targetBytes / 2, 1);
  page += "<hr>\r\n<table border=\"1\" width=\"100%\">\r\n<tr>";
  const char* const header[] = {"Randwick", "Race 4", "1400", "Class 3", "Good 4", "14:10",
                                "$50,000",  "3yo+",   "Hcp",  "Fine",    "Rail out 3m"};
  for (const char* h : header) page += cell(h);
  page += "</tr>\r\n</table>\r\n<table width=\"100%\">\r\n<tr>";
  const char* const heading[] = {"No.", "Form", "Horse Name (Barrier)", "Jockey", "Wgt.", "API", "Win", "Pl.",
                                 "Stakes"};
  for (const char* h : heading) page += cell(h);
  page += "</tr>\r\n";
  // The bytes left after the headings are shared evenly among the runner rows, and each row's
  // comment grows until it nears its share.
  const std::size_t rowBytes = (targetBytes - page.size()) / kRunnerRows;
  for (int r = 1; r <= kRunnerRows; ++r) {
    const std::size_t rowStart = page.size();
    page += "<tr class=\"runner\">" + cell(std::to_string(r)) + cell("x" + std::to_string(1000 + r)) +
            cell("<a href=\"/horse?id=" + std::to_string(r) + "\">HORSE " + std::to_string(r) + "</a> (" +
                 std::to_string(r % 16 + 1) + ")") +
            cell("J&nbsp;Rider") + cell("55.5") + cell("1.2") + cell("3") + cell("5") + "<td class=\"c\">$12,000";
    // The runner's comment: many text pieces in the stakes cell.
    for (int i = 0; page.size() - rowStart + 40 < rowBytes; ++i)
      page += "<br>\r\n<span>" + prose(r + i, 12) + "</span>";
    // The stakes cell opened before the comment loop is closed here, after all its text pieces.
    page += "</td></tr>\r\n";
  }
  page += "</table>\r\n<hr>\r\n<p>End of form</p>\r\n</body>\r\n</html>\r\n";
  return page;
}

std::string generatedSelectionPage(std::size_t targetBytes) {
  std::string page = "<html>\r\n<body>\r\n<form name=\"access\" action=\"access.pl\" method=\"post\">\r\n";
  page += "<select name=\"date\" onChange=\"newDate(this);\" size=\"1\">\r\n";
  // There are seven date options, and only day 3 is marked selected.
  for (int d = 1; d <= 7; ++d)
    page += std::string(d == 3 ? "<option selected" : "<option") + " value=\"" + std::to_string(d) + "\">Day " +
            std::to_string(d) + "</option>\r\n";
  page += "</select>\r\n<p>3. Click GO to have your data delivered to you.</p>\r\n<table>\r\n";
  // Each meeting gets an equal share of the remaining bytes, and its notes are padded up to that
  // share.
  const std::size_t meetingBytes = (targetBytes - page.size()) / kMeetings;
  for (int m = 1; m <= kMeetings; ++m) {
    const std::size_t meetingStart = page.size();
    const std::string code = std::to_string(100 + m);
    page += "<tr><td><input type=\"checkbox\" name=\"m" + code + "\" value=\"1\"></td>\r\n";
    // The meeting's name sits in a one-option select whose value is empty.
    page += "<td><select name=\"t" + code + "\"><option value=\"\">Meeting " + code + "</option></select></td>\r\n";
    // Each meeting's race list is a select of kRacesPerMeeting options with visible size 4.
    page += "<td><select name=\"n" + code + "\" size=\"4\">\r\n";
    for (int r = 1; r <= kRacesPerMeeting; ++r)
      page += "<option value=\"" + std::to_string(r) + "\">R" + std::to_string(r) + " 1" + std::to_string(r % 10) +
              ":30 GRAND PARK DOWNS RACECOURSE 1200m</option>\r\n";
    // The notes go in a separate row after the race list's row, so they lie outside the race list.
    page += "</select></td></tr>\r\n<tr><td>";
    // The meeting's notes: text outside the race list.
    while (page.size() - meetingStart + 20 < meetingBytes) page += "<p>" + prose(m, 20) + "</p>\r\n";
    page += "</td></tr>\r\n";
  }
  page += "</table>\r\n</form>\r\n</body>\r\n</html>\r\n";
  return page;
}

}  // namespace placewise::bench
