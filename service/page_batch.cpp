// Workers, run on the kept load threads, take the addresses in order from a
// shared counter, each with a transfer of its own. Once cancelled they go on
// taking addresses, ending each as Cancelled without a transfer, so that
// every address ends exactly once.
#include "service/page_batch.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "service/load_failure.hpp"
#include "service/load_threads.hpp"
#include "service/meeting_sheet_loader.hpp"

namespace placewise {
namespace {

constexpr long kNotFound = 404;

PageLoadEnd endOf(const TransferError& error) {
  switch (error.kind()) {
    case FailureKind::Cancelled:
      return PageLoadEnd::Cancelled;
    case FailureKind::CannotConnect:
    case FailureKind::AddressNotFound:
      return PageLoadEnd::CannotConnect;
    case FailureKind::TimedOut:
    case FailureKind::ConnectTimedOut:
    case FailureKind::CutShort:
    case FailureKind::NothingSent:
    case FailureKind::ConnectionBroke:
    case FailureKind::Other:
      return PageLoadEnd::NoAnswer;
    case FailureKind::ServiceStatus:
      return error.httpStatus() == kNotFound ? PageLoadEnd::NotFound : PageLoadEnd::Refused;
    default:
      return PageLoadEnd::Refused;
  }
}

// How a failed transfer ended, and why in the window's plain words.
PageLoad pageLoadOf(const TransferError& error) { return {endOf(error), {}, loadFailureReason(error.failure())}; }

}  // namespace

PageBatch::PageBatch(PageBatchOptions options) : options_(std::move(options)) {}

PageBatch::~PageBatch() {
  cancel();
  wait();
}

std::size_t PageBatch::pagesAtOnce() const { return std::clamp<std::size_t>(options_.jobs, 1, kMaxSheetJobs); }

void PageBatch::start(std::vector<std::string> addresses, Ended ended) {
  if (started_) throw std::logic_error("a page batch starts once");
  started_ = true;
  addresses_ = std::move(addresses);
  ended_ = std::move(ended);
  const std::size_t workers = std::min(pagesAtOnce(), addresses_.size());
  std::size_t begun = 0;
  try {
    for (; begun < workers; ++begun) workers_.start([this] { work(); });
  } catch (...) {
    // The workers started take every address; with none, nothing ends.
    if (begun > 0) return;
    throw;
  }
}

void PageBatch::cancel() { cancelled_ = true; }

void PageBatch::wait() { workers_.wait(); }

void PageBatch::work() {
  for (std::size_t i = next_++; i < addresses_.size(); i = next_++) {
    PageLoad loaded = cancelled_ ? PageLoad{PageLoadEnd::Cancelled, {}, "cancelled"} : load(addresses_[i]);
    std::lock_guard lock(endedMutex_);
    if (ended_) ended_(i, std::move(loaded));
  }
}

PageLoad PageBatch::load(const std::string& address) const {
  try {
    InternetTransfer transfer(options_.limits);
    return {PageLoadEnd::Loaded, fromAnsi(transfer.fetchBytes(address, &cancelled_)), {}};
  } catch (const TransferError& error) {
    return pageLoadOf(error);
  } catch (const std::bad_alloc&) {
    return {PageLoadEnd::NoAnswer, {}, "out of memory"};
  } catch (const std::exception& error) {
    return {PageLoadEnd::NoAnswer, {}, error.what()};
  }
}

}  // namespace placewise
