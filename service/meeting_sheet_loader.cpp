// Workers, run on the kept load threads, take the races in order from a
// shared counter; each loads one page at a time through a document of its
// own, read in the saved form. Cancel reaches the documents being loaded
// through the list of them kept here.
#include "service/meeting_sheet_loader.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "service/load_failure.hpp"
#include "service/load_threads.hpp"
#include "service/page_worker.hpp"

namespace placewise {
namespace {

using namespace std::chrono_literals;

// How often a waiting worker looks whether the load was cancelled, and how
// long it then still waits for its document to end.
constexpr auto kCancelCheck = 50ms;
constexpr auto kCancelGrace = 5s;

std::string duration(long ms) { return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"; }

}  // namespace

MeetingSheetLoader::MeetingSheetLoader(SheetLoadOptions options) : options_(std::move(options)) {}

MeetingSheetLoader::~MeetingSheetLoader() {
  cancel();
  wait();
}

void MeetingSheetLoader::start(std::vector<RaceListing> races, SheetLoadCallbacks callbacks) {
  if (started_) throw std::logic_error("a sheet loader starts once");
  started_ = true;
  callbacks_ = std::move(callbacks);
  for (RaceListing& listing : races) {
    SheetRace& race = races_.emplace_back();
    race.address = raceFormAddress(options_.serviceBaseUrl, listing.link, listing.raceNo);
    race.listing = std::move(listing);
  }
  // At least one worker, so that `finished` always comes from a worker.
  // The loop keeps its own count: workers started first may end, and take
  // themselves off running_, while later ones are still being started.
  const std::size_t jobs = std::clamp<std::size_t>(options_.jobs, 1, kMaxSheetJobs);
  const std::size_t workers = std::max<std::size_t>(1, std::min(jobs, races_.size()));
  running_ = workers;
  try {
    for (std::size_t w = 0; w < workers; ++w) workers_.start([this] { work(); });
  } catch (...) {
    cancel();
    wait();
    throw;
  }
}

void MeetingSheetLoader::cancel() {
  cancelled_ = true;
  std::lock_guard lock(documentsMutex_);
  for (HtmlDocument* document : documents_) document->cancel();
}

void MeetingSheetLoader::wait() { workers_.wait(); }

std::vector<SheetRace> MeetingSheetLoader::races() const {
  std::lock_guard lock(racesMutex_);
  return races_;
}

void MeetingSheetLoader::work() {
  for (std::size_t i = next_++; i < races_.size() && !cancelled_; i = next_++) {
    SheetRace race;
    {
      std::lock_guard lock(racesMutex_);
      race = races_[i];
    }
    race.state = SheetRaceState::Loading;
    update(i, race);
    try {
      race = load(i);
    } catch (const std::exception& e) {
      // Out of memory or threads: the race failed, and says so.
      race.state = SheetRaceState::Done;
      race.report = {};
      race.error = std::string("could not be loaded: ") + e.what();
    }
    update(i, std::move(race));
  }
  endWorker();
}

SheetRace MeetingSheetLoader::load(std::size_t index) {
  SheetRace race;
  {
    std::lock_guard lock(racesMutex_);
    race = races_[index];
  }
  const auto began = std::chrono::steady_clock::now();
  const std::unique_ptr<HtmlDocument> document =
      track(HtmlDocument().createDocumentFromUrl(race.address, options_.limits, PageForm::Saved));
  const auto deadline = began + options_.documentTimeLimit;
  bool complete = false;
  while (!complete && !cancelled_ && std::chrono::steady_clock::now() < deadline)
    complete = document->waitUntilComplete(kCancelCheck);
  if (!complete) {
    document->cancel();
    complete = document->waitUntilComplete(kCancelGrace);
  }
  untrack(document.get());
  race.state = SheetRaceState::Done;
  if (complete && !document->failed()) {
    race.pageText = document->savedText();
    race.report = raceReport(race.pageText);
    race.error = noTipsReason(race.report);
  } else if (cancelled_) {
    race.state = SheetRaceState::Cancelled;
    race.error = "cancelled";
  } else if (!complete || std::chrono::steady_clock::now() >= deadline) {
    race.error = "the page did not load within " + duration(static_cast<long>(options_.documentTimeLimit.count()));
  } else {
    race.error = loadFailureReason(document->failure());
  }
  return race;
}

std::unique_ptr<HtmlDocument> MeetingSheetLoader::track(std::unique_ptr<HtmlDocument> document) {
  std::lock_guard lock(documentsMutex_);
  // A cancel that came while the document was made has not reached it.
  if (cancelled_) document->cancel();
  documents_.push_back(document.get());
  return document;
}

void MeetingSheetLoader::untrack(const HtmlDocument* document) {
  std::lock_guard lock(documentsMutex_);
  documents_.erase(std::find(documents_.begin(), documents_.end(), document));
}

// The callback lock is taken first, so callbacks see the done count rise
// one by one in the order the races were done.
void MeetingSheetLoader::update(std::size_t index, SheetRace race) {
  std::lock_guard callbackLock(callbackMutex_);
  std::size_t done = 0;
  {
    std::lock_guard lock(racesMutex_);
    if (race.state == SheetRaceState::Done) ++done_;
    done = done_;
    races_[index] = race;
  }
  if (callbacks_.raceUpdated) callbacks_.raceUpdated(index, race, done, races_.size());
}

void MeetingSheetLoader::endWorker() {
  std::lock_guard callbackLock(callbackMutex_);
  bool anyCancelled = false;
  {
    std::lock_guard lock(racesMutex_);
    if (--running_ > 0) return;
    for (SheetRace& race : races_) {
      if (race.state == SheetRaceState::Waiting) {
        race.state = SheetRaceState::Cancelled;
        race.error = "cancelled";
      }
      anyCancelled = anyCancelled || race.state == SheetRaceState::Cancelled;
    }
  }
  if (callbacks_.finished) callbacks_.finished(anyCancelled);
}

std::vector<SheetRace> loadSheetRaces(std::vector<RaceListing> races, const SheetLoadOptions& options) {
  MeetingSheetLoader loader(options);
  loader.start(std::move(races));
  loader.wait();
  return loader.races();
}

}  // namespace placewise
