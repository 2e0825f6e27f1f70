// Loads the race form pages of a meeting sheet, several at once, each the
// way the race view loads one (fetched and parsed as a document, its outer
// HTML saved as text and scanned) but in memory: no working file is
// written and the program's race store is never touched.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/load_threads.hpp"
#include "service/transfer.hpp"
#include "tips/meeting_sheet.hpp"

namespace placewise {

class HtmlDocument;

constexpr std::size_t kMaxSheetJobs = 8;

struct SheetLoadOptions {
  std::string serviceBaseUrl;  // scheme and host, no trailing slash
  TransferLimits limits;       // for each page's transfer
  std::size_t jobs = 4;        // pages loaded at once, 1 to kMaxSheetJobs
  // Longest wait for one page's document, fetch and parse together.
  std::chrono::milliseconds documentTimeLimit{45'000};
};

// Called on the loader's worker threads, one call at a time. A callback may
// call cancel(), but must not call wait() or destroy the loader.
struct SheetLoadCallbacks {
  // A race began loading or is done: its index in the list given to start,
  // the race as it now stands, and how many of how many races are done.
  std::function<void(std::size_t index, const SheetRace& race, std::size_t done, std::size_t total)> raceUpdated;
  // Called once, last: every race is done, or the rest were cancelled
  // (`cancelled` then true).
  std::function<void(bool cancelled)> finished;
};

class MeetingSheetLoader {
 public:
  explicit MeetingSheetLoader(SheetLoadOptions options);
  // Cancels what is still running and waits for it.
  ~MeetingSheetLoader();
  MeetingSheetLoader(const MeetingSheetLoader&) = delete;
  MeetingSheetLoader& operator=(const MeetingSheetLoader&) = delete;

  // Starts loading `races` and returns at once; once per loader. Throws
  // when no worker thread can be started.
  void start(std::vector<RaceListing> races, SheetLoadCallbacks callbacks = {});
  // Stops the transfers running and starts no more; returns at once. The
  // races not done end as "cancelled". Safe from any thread.
  void cancel();
  // Returns once every worker has ended, and with it every transfer.
  void wait();

  // The races as they now stand, in the order given to start.
  std::vector<SheetRace> races() const;

 private:
  void work();
  SheetRace load(std::size_t index);
  std::unique_ptr<HtmlDocument> track(std::unique_ptr<HtmlDocument> document);
  void untrack(const HtmlDocument* document);
  void update(std::size_t index, SheetRace race);
  void endWorker();

  const SheetLoadOptions options_;
  SheetLoadCallbacks callbacks_;
  bool started_ = false;
  CountedLoads workers_;  // the workers running on the kept load threads
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancelled_{false};

  mutable std::mutex racesMutex_;  // races_, done_, running_
  std::vector<SheetRace> races_;
  std::size_t done_ = 0;
  std::size_t running_ = 0;

  std::mutex documentsMutex_;  // documents_
  std::vector<HtmlDocument*> documents_;

  std::mutex callbackMutex_;  // one callback at a time
};

// Loads every race and returns them in order, once all are done.
std::vector<SheetRace> loadSheetRaces(std::vector<RaceListing> races, const SheetLoadOptions& options);

}  // namespace placewise
