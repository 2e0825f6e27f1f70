// A race page reader that keeps its store and buffer between pages reports
// each page as a fresh store does, whatever page came before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tips/race_report.hpp"

namespace placewise {
namespace {

std::string fixtureBytes(const char* name) {
  std::ifstream in(std::filesystem::path(TIPS_FIXTURES) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A runner table whose rows have `cells` of the nine cells, the horse cell
// with a link split by its end tag; fewer cells leave the rest unstored.
std::string runnerPage(int runners, int cells) {
  std::string page = "<html><title>Race</title><body><table><tr><td>5</td></tr></table><hr>\r\n<table>"
                     "<tr><td>No.</td><td>Form</td><td>Horse</td><td>Jockey</td><td>Wgt.</td><td>API</td>"
                     "<td>Win</td><td>Pl.</td><td>Stakes</td></tr>\r\n";
  for (int r = 1; r <= runners; ++r) {
    const std::string all[] = {std::to_string(r), "x2" + std::to_string(r), "<a>HORSE " + std::to_string(r) + "</a> (" + std::to_string(r) + ")",
                               "J Rider", std::to_string(50 + r) + ".5", "1.5", "$4.60", "$1.80", "$24500"};
    page += "<tr>";
    for (int c = 0; c < cells; ++c) page += "<td>" + all[c] + "</td>";
    page += "</tr>\r\n";
  }
  return page + "</table><hr></body></html>\r\n";
}

TEST(RacePageReader, EachPageReadsAsOnAFreshStore) {
  // Long pages before short ones, a page that is no race page, and one whose
  // scan fails part-way, so that anything kept from the page before shows.
  const std::vector<std::string> pages = {
      fixtureBytes("race.html"),    runnerPage(12, 9),  runnerPage(4, 3),
      fixtureBytes("meetings.html"), fixtureBytes("race_cut_short.html"), runnerPage(120, 9),
      fixtureBytes("race_controls.html"), runnerPage(3, 9), fixtureBytes("race.html")};
  RacePageReader reader;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    const RaceReport expected = raceReport(fromAnsi(pages[i]));
    std::string bytes = pages[i];
    const RaceReport read = reader.read(bytes);
    EXPECT_EQ(read.runners, expected.runners);
    EXPECT_EQ(read.tips, expected.tips);
  }
}

}  // namespace
}  // namespace placewise
