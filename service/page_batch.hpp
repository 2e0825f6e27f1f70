// Plain pages loaded several at once: each fetched as InternetTransfer
// fetches a page and read through the code page, on the kept load threads
// and over the connections kept between transfers, as a meeting sheet loads
// its race pages. Each load ends as one of the kinds of PageLoadEnd, with
// the reason in the words the window's notices use.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "readers/page_loads.hpp"
#include "service/load_threads.hpp"
#include "service/transfer.hpp"

namespace placewise {

struct PageBatchOptions {
  TransferLimits limits;  // for each page's transfer
  std::size_t jobs = 4;   // pages loaded at once, 1 to kMaxSheetJobs
};

class PageBatch final : public PageLoads {
 public:
  explicit PageBatch(PageBatchOptions options = {});
  // Cancels what is still running and waits for it.
  ~PageBatch() override;
  PageBatch(const PageBatch&) = delete;
  PageBatch& operator=(const PageBatch&) = delete;

  std::size_t pagesAtOnce() const override;
  // Throws std::system_error when no load thread can be started.
  void start(std::vector<std::string> addresses, Ended ended) override;
  // A transfer under way sees the cancel at its next progress check, which
  // libcurl makes at least once a second.
  void cancel() override;
  void wait() override;

 private:
  void work();
  PageLoad load(const std::string& address) const;

  const PageBatchOptions options_;
  bool started_ = false;
  std::vector<std::string> addresses_;
  Ended ended_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancelled_{false};
  std::mutex endedMutex_;  // one call of ended_ at a time

  CountedLoads workers_;  // the workers running on the kept load threads
};

}  // namespace placewise
