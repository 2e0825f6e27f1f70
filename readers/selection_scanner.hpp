// Reads the meeting selection page into the meeting selection data.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "readers/race_store.hpp"

namespace placewise {

constexpr int kLastDateSlot = 30;
constexpr int kLastMeetingSlot = 50;
constexpr int kLastRaceSlot = 50;

struct MeetingRaces {
  std::array<Text, kLastRaceSlot + 1> raceNo, raceTime, trackName, raceLength;
};

struct MeetingSelection {
  std::array<Text, kLastDateSlot + 1> meetingDates;
  int selectedDateIndex = 0;
  std::int16_t meetingCount = 1;
  std::array<Text, kLastMeetingSlot + 1> meetingLinks;
  std::array<Text, kLastMeetingSlot + 1> meetingNames;
  std::array<int, kLastMeetingSlot + 1> raceCounts{};
  std::array<MeetingRaces, kLastMeetingSlot + 1> meetingRaces;
};

// The program's one set of tables; scanners take the tables they fill.
MeetingSelection& selectionData();

// The whole file, every byte read through the code page; empty when the
// file cannot be read. A file too large for the memory left throws
// std::bad_alloc: an empty text would pass for an empty page.
Text readFileText(const std::filesystem::path& path);

// Each normalises `pageText` in place and returns an empty text. A failure
// throws ScanFailure after ending the scan; what was stored stays.
Text scanSelectionPage(Text& pageText, MeetingSelection& data);
Text scanDatePage(Text& pageText, MeetingSelection& data);
Text scanPreviousPage(Text& pageText, MeetingSelection& data);

// Cuts one race option text into the four race tables of meeting `meeting`
// at `race` (both rounded half to even); throws ScanFailure.
void storeRaceEntry(MeetingSelection& data, const Text& optionText, double meeting, double race);

}  // namespace placewise
