#include "service/processor_allowance.hpp"

#include <sys/time.h>

#include <algorithm>
#include <ctime>

namespace placewise {
namespace {

// The system holds a process to its processor-time limit by its own tally,
// taken at each clock tick, which is not the precise time getrusage
// reports: under load, a process reading many small pages was tallied up
// to a quarter more or a half less than that. Over a kept worker's life the
// difference could use up a page's allowance before the page began. So the
// time so far is read from the same tally, through an interval timer on it
// that starts with the worker and never runs out.
constexpr time_t kTallySeconds = 1'000'000'000;

timeval processorTimeSoFar() {
  itimerval left{};
  getitimer(ITIMER_PROF, &left);
  const timeval start{kTallySeconds, 0};
  timeval used{};
  timersub(&start, &left.it_value, &used);
  return used;
}

}  // namespace

void startProcessorTally() {
  const itimerval tally{{0, 0}, {kTallySeconds, 0}};
  setitimer(ITIMER_PROF, &tally, nullptr);
}

// Only the soft limit moves. A hard limit, once lowered, cannot be raised
// again without privileges, so a hard limit set for one page would hold
// every later page of the worker to that page's limit.
void allowProcessorTime(rlim_t seconds) {
  rlimit processor{};
  getrlimit(RLIMIT_CPU, &processor);
  processor.rlim_cur = std::min<rlim_t>(processorLimitAfter(processorTimeSoFar(), seconds),
                                        processor.rlim_max);
  setrlimit(RLIMIT_CPU, &processor);
}

}  // namespace placewise
