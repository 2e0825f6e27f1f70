// Ending the program at once: no window handler runs afterwards.
#pragma once

#include <functional>

namespace placewise {

// Ends the process immediately (no unload, close or destructor runs).
void endProgramAtOnce();

// Test seam: replace what ending the program does; an empty function
// restores the real one.
void setProgramEnder(std::function<void()> ender);

}  // namespace placewise
