// A page worker's processor time: each page it reads may use a set number
// of seconds on top of what the worker has used so far, however many pages
// that was.
#pragma once

#include <sys/resource.h>
#include <sys/time.h>

#include <cstdint>

namespace placewise {

// The processor-time limit, counted from a worker's start, that gives its
// next page at least `seconds` on top of `used`, the worker's time so far
// rounded up to a whole second.
constexpr std::uint64_t processorLimitAfter(const timeval& used, std::uint64_t seconds) {
  const auto micros = static_cast<std::uint64_t>(used.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(used.tv_usec);
  return (micros + 999'999u) / 1'000'000u + seconds;
}

// Starts the tally the worker's time is read from; once, as the worker starts.
void startProcessorTally();

// Sets the worker's processor-time limit so that its next page may use
// `seconds` more.
void allowProcessorTime(rlim_t seconds);

}  // namespace placewise
