// Fuzz target: any text scanned by the three selection page scanners, and
// cut as a race option with any meeting and race numbers, ends normally or
// with a ScanFailure, and keeps the meeting counter within 1..51.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.hpp"
#include "readers/selection_scanner.hpp"

namespace {

using namespace placewise;

template <typename Scan>
void scanCopy(const Text& page, MeetingSelection& data, Scan scan) {
  Text copy = page;
  try {
    scan(copy, data);
  } catch (const ScanFailure&) {
  }
  if (data.meetingCount < 1 || data.meetingCount > kLastMeetingSlot + 1) std::abort();
}

// The first sixteen bytes, when there are that many, as two numbers (any
// bit pattern, not-a-number and infinities included).
void cutRaceOption(const std::uint8_t* data, std::size_t size, MeetingSelection& selection) {
  if (size < 16) return;
  double meeting = 0;
  double race = 0;
  std::memcpy(&meeting, data, sizeof meeting);
  std::memcpy(&race, data + 8, sizeof race);
  try {
    storeRaceEntry(selection, fuzz::pageText(data + 16, size - 16), meeting, race);
  } catch (const ScanFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MeetingSelection selection;
  const Text page = fuzz::pageText(data, size);
  scanCopy(page, selection, scanSelectionPage);
  scanCopy(page, selection, scanDatePage);
  scanCopy(page, selection, scanPreviousPage);
  cutRaceOption(data, size, selection);
  return 0;
}
