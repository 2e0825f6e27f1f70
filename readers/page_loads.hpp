// Pages loaded several at once, as a caller that only reads them sees the
// loads: each page's text, or how its load ended. The network side loads
// them; the record's results fetch reads them without knowing how.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "readers/text.hpp"

namespace placewise {

enum class PageLoadEnd {
  Loaded,         // the page's text is in `text`
  NotFound,       // the service has no page at the address (HTTP 404)
  Refused,        // the service answered without the page: another error status, a
                  // page over the size limit, a redirect that is not followed
  NoAnswer,       // no whole answer: a time limit ran out, or the answer broke off
  CannotConnect,  // nothing answered at the service's address, or its name is unknown
  Cancelled,      // stopped by cancel(), or never started
};

struct PageLoad {
  PageLoadEnd end = PageLoadEnd::Cancelled;
  Text text;           // the page, when loaded
  std::string reason;  // for people, when not loaded: "service answered 500", "no answer within 30 s"
};

class PageLoads {
 public:
  // Called once for every address, from the loads' own threads, one call
  // at a time, in the order the loads end.
  using Ended = std::function<void(std::size_t index, PageLoad load)>;

  virtual ~PageLoads() = default;
  // How many pages are loaded at once.
  virtual std::size_t pagesAtOnce() const = 0;
  // Starts loading `addresses` in order and returns at once; once per
  // object. Throws when the loads cannot be started at all.
  virtual void start(std::vector<std::string> addresses, Ended ended) = 0;
  // Stops the loads running and starts no more; the pages not loaded end
  // as Cancelled. Returns at once; safe from any thread.
  virtual void cancel() = 0;
  // Returns once every call of `ended` has returned.
  virtual void wait() = 0;
};

}  // namespace placewise
