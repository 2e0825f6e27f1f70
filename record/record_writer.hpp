// Writes shown races to the record on a thread of its own, so that the
// thread that shows the tips never waits for the disk or for a record file
// that another program holds.
//
// The file is opened for each race and closed once it is written, so the
// process holds none of the record's locks between races: SQLite's locks are
// the process's, and any other code that opens and closes one of the
// record's files (a file dialog guessing its type) drops them all, after
// which another program may take the write-ahead log away from under an open
// connection. Each race is then looked up through a connection of its own
// and written again if it is not there.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "record/record_store.hpp"

namespace placewise {

class RecordWriter {
 public:
  // `onFailure` gets the notice of a race that could not be recorded; it
  // runs on the writer's thread.
  RecordWriter(std::filesystem::path file, std::function<void(const std::string&)> onFailure);
  // Writes what is still queued, then ends the thread.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void record(ShownRace race);
  // Returns once every race queued so far is written or has failed.
  void waitUntilWritten();

 private:
  void run();
  void write(const ShownRace& race);
  void writeAndCheck(const ShownRace& race);

  const std::filesystem::path file_;
  const std::function<void(const std::string&)> onFailure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ShownRace> queue_;
  bool writing_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace placewise
