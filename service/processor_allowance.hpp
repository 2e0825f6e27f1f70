// A page worker's processor time: each page it reads may use a set number
// of seconds on top of what the worker has used so far, however many pages
// that was.
#pragma once

#include <sys/resource.h>

namespace placewise {

// Starts the tally the worker's time is read from; once, as the worker starts.
void startProcessorTally();

// Sets the worker's processor-time limit so that its next page may use
// `seconds` more.
void allowProcessorTime(rlim_t seconds);

}  // namespace placewise
