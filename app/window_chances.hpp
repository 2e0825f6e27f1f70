// The chances the windows show: the record's latest fit, read from the
// record file (never made here) when first wanted and again at most once a
// minute, so that a refit by the record window or placewise-cli is taken
// up; and the chances put in words for cells and tooltips.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <vector>
#include <filesystem>

#include "record/chance_record.hpp"

namespace placewise {

// The record file whose fit the windows use; none: every race says how
// many races with results the chances need.
void useChancesOf(std::filesystem::path recordFile);

// The chances of a race as the windows show them now.
ShownChances windowChances(const RaceReport& report);

// "23.4%"; "4.27"; both empty without a chance.
QString chancePercent(double chance);
QString ratedPriceText(double chance);

// What a chance column is, and how many races the fit was made on (or what
// the chances still need).
enum class ChanceColumn { Win, Place, Price };
QString chanceColumnTip(ChanceColumn column, const ShownChances& chances);

// "Chance 23.4%, place chance 61.0%, price 4.27": the runner's line for a
// tooltip; what the chances need when there are none.
QString chanceLine(const ShownChances& chances, int number);

// Each tip of a tips list (columns "Tip", "Horse Name", "Win"; the name
// starts with the runner's row) gets its runner's chance line as tooltip;
// `race` holds the runner rows in list order.
void showChanceTips(QTreeWidget* tips, const RaceReport& race);

}  // namespace placewise
