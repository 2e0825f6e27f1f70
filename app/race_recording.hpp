// The main window's record hand-off: every race whose tips the race view
// shows goes to the record writer, which writes it on a thread of its own,
// so a slow disk or a record file that another program holds never delays
// the tips. A race that cannot be recorded is said in the notice line; the
// tips stay shown. Without start, nothing is recorded.
#pragma once

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/notice_line.hpp"
#include "readers/text.hpp"
#include "tips/meeting_sheet.hpp"
#include "tips/race_report.hpp"

namespace placewise {

class RecordWriter;

class RaceRecording {
 public:
  // The record the record window reads (Ctrl+R, the tips list's context
  // menu, "Record" in the meeting tips window), written to or not; empty:
  // the window cannot open.
  std::filesystem::path file;

  // From now on, races handed on are kept in `recordFile`; a failure is
  // said on `notices`.
  void start(const std::filesystem::path& recordFile, NoticeLine* notices);
  // The writer the meeting tips window shares; null while not recording.
  const std::shared_ptr<RecordWriter>& writer() const { return writer_; }
  // Records through `writer` from now on (null: nothing is recorded).
  void setWriter(std::shared_ptr<RecordWriter> writer) { writer_ = std::move(writer); }

  // Hands on a race as the race view built it: its report, the page it was
  // read from (`address`, `pageText`), its row of the race list and the
  // meeting the list was made from. A race without tips is not recorded.
  void record(const ListedMeeting& meeting, const RaceListing& listing, const std::string& address, Text pageText,
              const RaceReport& report) const;

 private:
  std::shared_ptr<RecordWriter> writer_;
};

}  // namespace placewise
