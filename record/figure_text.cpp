// Rounding is done on whole numbers (tenths of a percent, hundredths of a
// unit) and the point put in by hand, so no printf rounding rule (half to
// even on the binary value) decides a figure shown.
#include "record/figure_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace placewise {
namespace {

constexpr const char* kNoFigure = "-";
constexpr double kLargestScaled = 1e15;  // beyond, whole numbers in a double are no longer exact

// A whole number of 10^-decimals as a decimal text: 313 and 1 give "31.3".
std::string scaledText(long long scaled, int decimals) {
  std::string digits = std::to_string(std::llabs(scaled));
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return (scaled < 0 ? "-" : "") + digits;
}

}  // namespace

std::string fixedText(double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 9) return kNoFigure;
  const double scaled = value * std::pow(10.0, decimals);
  if (std::fabs(scaled) >= kLargestScaled) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }
  return scaledText(std::llround(scaled), decimals);
}

std::string shareText(int hits, int chances) {
  if (chances <= 0 || hits < 0) return kNoFigure;
  // Tenths of a percent, half away from zero: (2000 h + c) / 2c, floored.
  const long long tenths = (2000LL * hits + chances) / (2LL * chances);
  return scaledText(tenths, 1) + "%";
}

std::string percentText(double share) { return fixedText(share * 100.0, 1) + "%"; }

std::string rateText(const Rate& rate) {
  return shareText(rate.hits, rate.chances) + " (" + std::to_string(rate.hits) + "/" + std::to_string(rate.chances) +
         ")";
}

std::string intervalText(const Rate& rate) {
  if (rate.chances <= 0) return kNoFigure;
  const Interval interval = wilsonInterval(rate.hits, rate.chances);
  return fixedText(interval.low * 100.0, 1) + "-" + percentText(interval.high);
}

std::string pValueText(double pValue) {
  if (!std::isfinite(pValue)) return kNoFigure;
  return pValue < 0.001 ? "<0.001" : fixedText(pValue, 3);
}

std::string ratioText(double value) { return fixedText(value, 2); }

std::string unitsText(double units) { return fixedText(units, 2); }

std::string losingRunText(const Rate& rate) {
  return std::to_string(rate.longestLosingRun) + " (" +
         fixedText(expectedLongestLosingRun(rate.chances, rate.value()), 1) + " expected)";
}

}  // namespace placewise
