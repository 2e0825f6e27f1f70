// A page fetch on a thread of its own, so that the caller's thread stays
// free (a window keeps handling its events) and asks now and then whether
// the fetch has ended.
#pragma once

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
