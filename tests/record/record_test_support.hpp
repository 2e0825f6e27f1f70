// A record in a temporary folder of its own, and races to put in it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record/record_store.hpp"

namespace placewise::testing {

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    // Clears anything left under the same name and process id before creating the folder, so the
    // test starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A scratched runner's number gets " scr" appended, for example "3 scr". Its name carries the
// barrier in parentheses, so runner 3 at barrier 3 becomes "Horse 3 (3)".
inline RunnerRow runner(int number, const char* form, const char* name, const char* weight, int barrier,
                        bool scratched = false) {
  const std::string no = std::to_string(number) + (scratched ? " scr" : "");
  return {ascii(no), ascii(form), ascii(name) + u" (" + ascii(std::to_string(barrier)) + u")", u"J. Rider",
          ascii(weight), ascii(std::to_string(barrier))};
}

// Race `raceNo` of meeting M1 (Rosehill) on `date`: eight runners, those
// numbered in `scratched` scratched.
inline ShownRace shownRace(const std::string& date, int raceNo, const std::vector<int>& scratched = {}) {
  // Runner n takes entry n - 1 of forms and weights, so each table needs eight entries.
  const char* forms[] = {"123", "\\~", "x21", "5", "0x9", "44", "7", "12"};
  const char* weights[] = {"58", "56.5", "57", "55", "54", "59", "53.5", "56"};
  ShownRace race;
  race.date = date;
  race.meetingLink = u"M1";
  race.meetingName = u"Rosehill";
  race.raceNo = raceNo;
  race.time = u"13:05";
  race.trackName = u"ROSEHILL";
  race.length = u"1400m";
  // The address differs only by race number: race 2 gives ".../12.htm?qmr3".
  race.address = "http://127.0.0.1:8642/cgi-bin/qmr/memdeliver.pl/1" + std::to_string(raceNo) + ".htm?qmr3";
  race.readAt = 1765600000;
  race.pageText = u"<HTML>race page " + ascii(std::to_string(raceNo)) + u"</HTML>";
  for (int n = 1; n <= 8; ++n) {
    const bool out = std::find(scratched.begin(), scratched.end(), n) != scratched.end();
    race.report.runners.push_back(runner(n, forms[n - 1], ("Horse " + std::to_string(n)).c_str(), weights[n - 1], n, out));
  }
  // Tips are computed only after all eight runners are added, scratchings included.
  race.report.tips = computeTips(race.report.runners, race.report.breakdown);
  return race;
}

}  // namespace placewise::testing
