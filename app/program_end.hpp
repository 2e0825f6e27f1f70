// Ending the program at once: no window handler runs afterwards.
#pragma once

#include <functional>

namespace placewise {

// Ends the process immediately (no unload, close or destructor runs),
// after the end steps.
void endProgramAtOnce();

// What every way out does before the process ends, set once at start: the
// program's own files that outlive its windows (the lock, the socket) go,
// and its helper processes end with it.
void setEndSteps(std::function<void()> steps);

// Test seam: replace what ending the program does; an empty function
// restores the real one.
void setProgramEnder(std::function<void()> ender);

}  // namespace placewise
