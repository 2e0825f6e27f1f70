// The handlers' rule for their steps: a step that fails is skipped silently
// and the handler goes on with its next one, so it always leaves the busy
// state. It swallows everything, running out of memory and the program's
// own logic errors included, so it serves only the design's handler steps;
// new code catches what it means to handle.
#pragma once

namespace placewise {

template <class Step>
void guarded(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace placewise
