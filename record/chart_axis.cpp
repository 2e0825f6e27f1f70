/*
 * Picks a chart axis's range and tick step. axisScale widens a tiny range, takes the smallest
 * round step giving at most mostTicks ticks, and scaleWithStep snaps both ends outward to whole
 * steps. For example, 0.3 to 7.2 with 5 ticks and finest step 0.1 gives raw step 6.9 / 4 = 1.725,
 * rounded to 2, and an axis of 0 to 8 with 5 ticks.
 */
#include "record/chart_axis.hpp"

#include <algorithm>
#include <cmath>

namespace placewise {
namespace {

// The smallest round step (1, 2 or 5 times a power of ten) not below `raw`.
double roundStep(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw * (1.0 - 1e-9)) return factor * power;
  return 10.0 * power;
}

// The 1e-9 keeps step 0.1 at 1 decimal rather than 2 when log10 comes out a hair above -1.
int decimalsOf(double step) { return step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9)); }

AxisScale scaleWithStep(double least, double most, double step) {
  AxisScale scale;
  scale.step = step;
  scale.low = std::floor(least / step + 1e-9) * step;
  scale.high = std::ceil(most / step - 1e-9) * step;
  // Equal ends on a multiple of the step would give one tick, so a step is added to keep two.
  if (scale.high <= scale.low) scale.high = scale.low + step;
  scale.decimals = decimalsOf(step);
  return scale;
}

}  // namespace

int AxisScale::ticks() const { return static_cast<int>(std::lround((high - low) / step)) + 1; }

AxisScale axisScale(double least, double most, int mostTicks, double finestStep) {
  if (!std::isfinite(least) || !std::isfinite(most)) least = most = 0.0;
  if (most < least) std::swap(least, most);
  const double finest = finestStep > 0.0 ? roundStep(finestStep) : 1.0;
  if (most - least < finest) {
    least -= finest / 2;
    most += finest / 2;
  }
  mostTicks = std::max(mostTicks, 2);
  double step = std::max(finest, roundStep((most - least) / (mostTicks - 1)));
  AxisScale scale = scaleWithStep(least, most, step);
  while (scale.ticks() > mostTicks) scale = scaleWithStep(least, most, step = roundStep(step * 1.5));
  return scale;
}

}  // namespace placewise
