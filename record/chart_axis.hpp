// A chart axis's range and ticks at round steps: 1, 2 or 5 times a power of
// ten, no more ticks than fit, and labels with just enough decimals that no
// two ticks read the same.
#pragma once

namespace placewise {

struct AxisScale {
  double low = 0.0, high = 1.0;  // the axis's range, whole steps from 0
  double step = 1.0;             // between ticks
  int decimals = 0;              // in each tick's label
  int ticks() const;             // from low to high, both ends included
};

// The scale covering `least` to `most` with at most `mostTicks` ticks (2 at
// least) at a step no finer than `finestStep` (1 for counts). An empty
// range gets one step around its value.
AxisScale axisScale(double least, double most, int mostTicks, double finestStep);

}  // namespace placewise
