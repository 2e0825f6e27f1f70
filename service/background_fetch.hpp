// A page fetch on a thread of its own, so that the caller's thread stays
// free (a window keeps handling its events); the fetch tells the caller
// when it has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/transfer.hpp"

namespace placewise {

class BackgroundFetch {
 public:
  // Starts fetching `url` within `limits` at once.
  BackgroundFetch(const std::string& url, const TransferLimits& limits);
  // Abandons a fetch still running; never waits for it.
  ~BackgroundFetch();
  BackgroundFetch(const BackgroundFetch&) = delete;
  BackgroundFetch& operator=(const BackgroundFetch&) = delete;

  bool ended() const;
  // Calls `callback` once when the fetch has ended: from the fetch's
  // thread, or at once on this one when it already has. It must not block.
  void whenEnded(std::function<void()> callback);
  // Stops a fetch still running; it then ends as cancelled.
  void cancel();
  // The whole body of an ended fetch; throws the fetch's TransferError when
  // it failed, std::logic_error while it runs.
  std::string body() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace placewise
