// The fit is read on the window thread: an open and two small queries of a
// WAL file, a millisecond or so, at most once a minute.
#include "app/window_chances.hpp"

#include <chrono>
#include <map>
#include <mutex>

#include "chances/race_chances.hpp"
#include "readers/numeric_value.hpp"
#include "record/figure_text.hpp"

namespace placewise {
namespace {

constexpr auto kReadAgainAfter = std::chrono::minutes(1);

struct RecordFit {
  std::optional<StoredFit> fit;
  int racesWithResults = 0;
  std::optional<std::chrono::steady_clock::time_point> readAt;
};

// The fit of each record file used, so that going back to a file read a
// moment ago reads nothing.
struct FitInUse {
  std::mutex mutex;
  std::filesystem::path file;
  std::map<std::filesystem::path, RecordFit> fits;
};

FitInUse& fitInUse() {
  static FitInUse inUse;
  return inUse;
}

// A record that cannot be read gives no chances, as one without a fit.
void readFit(const std::filesystem::path& file, RecordFit& kept) {
  kept = {};
  kept.readAt = std::chrono::steady_clock::now();
  if (file.empty()) return;
  try {
    RecordStore store(file, RecordAccess::Read);
    kept.fit = latestFit(store);
    kept.racesWithResults = racesWithResults(store);
  } catch (const RecordError&) {
  }
}

}  // namespace

void useChancesOf(std::filesystem::path recordFile) {
  FitInUse& inUse = fitInUse();
  const std::lock_guard lock(inUse.mutex);
  inUse.file = std::move(recordFile);
}

ShownChances windowChances(const RaceReport& report) {
  FitInUse& inUse = fitInUse();
  const std::lock_guard lock(inUse.mutex);
  RecordFit& kept = inUse.fits[inUse.file];
  if (!kept.readAt || std::chrono::steady_clock::now() - *kept.readAt > kReadAgainAfter) readFit(inUse.file, kept);
  return shownChances(kept.fit, kept.racesWithResults, report);
}

QString chancePercent(double chance) {
  return chance > 0.0 ? QString::fromStdString(percentText(chance)) : QString();
}

QString ratedPriceText(double chance) {
  const double price = ratedPrice(chance);
  return price > 0.0 ? QString::fromStdString(fixedText(price, 2)) : QString();
}

QString chanceColumnTip(ChanceColumn column, const ShownChances& chances) {
  QString what;
  switch (column) {
    case ChanceColumn::Win: what = QStringLiteral("Chance: the runner's chance of winning"); break;
    case ChanceColumn::Place:
      what = QStringLiteral("Place chance: the runner's chance of finishing in the places paid (%1)")
                 .arg(chances.placesPaid);
      break;
    case ChanceColumn::Price:
      what = QStringLiteral("Price: the rated price, 1 / chance of winning: a bet at a longer price has an edge");
      break;
  }
  if (!chances.unavailable.empty()) return what + QStringLiteral(". ") + QString::fromStdString(chances.unavailable) + QLatin1Char('.');
  return what + QStringLiteral(", from the %1 fitted on %2 races with results.")
                    .arg(QString::fromStdString(chances.kind))
                    .arg(chances.fittedOn);
}

QString chanceLine(const ShownChances& chances, int number) {
  if (!chances.unavailable.empty()) return QString::fromStdString(chances.unavailable);
  const RunnerChance* runner = chances.of(number);
  if (!runner) return {};
  return QStringLiteral("Chance %1, place chance %2, price %3 (%4 fitted on %5 races)")
      .arg(chancePercent(runner->win), chancePercent(runner->place), ratedPriceText(runner->win),
           QString::fromStdString(chances.kind))
      .arg(chances.fittedOn);
}

void showChanceTips(QTreeWidget* tips, const RaceReport& race) {
  if (tips->topLevelItemCount() == 0) return;
  const std::vector<RunnerRow>& runners = race.runners;
  const ShownChances chances = windowChances(race);
  for (int i = 0; i < tips->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tips->topLevelItem(i);
    // A tip's name starts with its runner's row in the list: " 3.  NAME".
    const double row = numericValue(item->text(1).toStdU16String());
    if (row < 1 || row > static_cast<double>(runners.size())) continue;
    const RunnerRow& runner = runners[static_cast<std::size_t>(row) - 1];
    const QString line = chanceLine(chances, static_cast<int>(numericValue(runner.rowText)));
    for (int column = 0; column < item->columnCount(); ++column) item->setToolTip(column, line);
  }
}

}  // namespace placewise
