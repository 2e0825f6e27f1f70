// The fetch's state is shared with its thread, so dropping the object while
// the fetch runs never blocks: the thread ends on its own (a cancelled
// transfer stops within about a second) and its result is thrown away.
#include "service/background_fetch.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace placewise {

struct BackgroundFetch::State {
  explicit State(const TransferLimits& limits) : transfer(limits) {}

  InternetTransfer transfer;
  std::atomic<bool> abandoned{false};
  mutable std::mutex mutex;
  bool ended = false;
  std::string body;
  std::exception_ptr failure;
};

BackgroundFetch::BackgroundFetch(const std::string& url, const TransferLimits& limits)
    : state_(std::make_shared<State>(limits)) {
  std::thread([state = state_, url] {
    std::string body;
    std::exception_ptr failure;
    try {
      body = state->transfer.fetchBytes(url, &state->abandoned);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(state->mutex);
    state->body = std::move(body);
    state->failure = failure;
    state->ended = true;
  }).detach();
}

BackgroundFetch::~BackgroundFetch() { cancel(); }

bool BackgroundFetch::ended() const {
  std::lock_guard lock(state_->mutex);
  return state_->ended;
}

void BackgroundFetch::cancel() {
  state_->abandoned = true;
  state_->transfer.Cancel();
}

std::string BackgroundFetch::body() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->ended) throw std::logic_error("the fetch is still running");
  if (state_->failure) std::rethrow_exception(state_->failure);
  return state_->body;
}

}  // namespace placewise
