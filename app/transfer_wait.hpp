// Waiting for work that runs on another thread while the windows keep
// painting and handling their events.
#pragma once

#include <functional>

namespace placewise {

// Runs the event loop until `ended()` answers true (asked every 10 ms), or
// `stopped()` does, or the application is quitting. True when it ended.
bool handleEventsUntil(const std::function<bool()>& ended, const std::function<bool()>& stopped = {});

}  // namespace placewise
