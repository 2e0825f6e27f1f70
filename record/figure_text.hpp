// The record's figures as people read them, written one way for every
// place that shows them: the record window, placewise-cli and the report's
// exports. Figures are rounded half away from zero, a strike rate on its
// exact share of whole counts, so 5 of 16 (31.25 %) reads 31.3% everywhere.
// A figure without a basis (a rate of no chances) reads "-".
#pragma once

#include <string>

#include "record/report.hpp"
#include "record/report_statistics.hpp"

namespace placewise {

// `value` to `decimals` places (0 to 9), rounded half away from zero: "-1.30".
std::string fixedText(double value, int decimals);

// `hits` of `chances` as a percentage to one place: "31.3%".
std::string shareText(int hits, int chances);

// A share worked out as a fraction (a chance, an interval's end) as a
// percentage to one place: "30.9%".
std::string percentText(double share);

// "31.3% (5/16)"; "- (0/0)" without chances.
std::string rateText(const Rate& rate);

// The Wilson 95 % interval of the rate: "11.8-76.9%"; "-" without chances.
std::string intervalText(const Rate& rate);

// A p-value to three places, "<0.001" below: "0.490".
std::string pValueText(double pValue);

// A ratio to two places (a lift), or units of stake to two places: "1.30", "-1.30".
std::string ratioText(double value);
std::string unitsText(double units);

// The longest losing run beside the one expected at the rate's strike rate
// and count: "3 (4.1 expected)".
std::string losingRunText(const Rate& rate);

}  // namespace placewise
