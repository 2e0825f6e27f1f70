// The record writer's queue and thread.
#include "record/record_writer.hpp"

namespace placewise {

RecordWriter::RecordWriter(std::filesystem::path file, std::function<void(const std::string&)> onFailure)
    : file_(std::move(file)), onFailure_(std::move(onFailure)), thread_([this] { run(); }) {}

RecordWriter::~RecordWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RecordWriter::record(ShownRace race) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(race));
  }
  changed_.notify_all();
}

void RecordWriter::waitUntilWritten() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void RecordWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;
    ShownRace race = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    write(race);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

// Writes the race and reads it back through a new connection; a race that
// did not reach the file is written once more before it counts as failed.
void RecordWriter::writeAndCheck(const ShownRace& race) {
  constexpr int kTries = 2;
  for (int attempt = 1;; ++attempt) {
    RecordStore(file_).recordRace(race);
    if (RecordStore(file_, RecordAccess::Read).holds(race)) return;
    if (attempt == kTries)
      throw RecordError(RecordError::Kind::Failed, "The race did not reach the record file " + file_.string() + ".");
  }
}

void RecordWriter::write(const ShownRace& race) {
  try {
    writeAndCheck(race);
  } catch (const RecordError& error) {
    if (onFailure_) onFailure_(error.what());
  } catch (const std::exception& error) {
    if (onFailure_) onFailure_(std::string("the race could not be recorded: ") + error.what());
  }
}

}  // namespace placewise
