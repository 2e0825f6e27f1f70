// The race view: a double-click on a race row loads that race's form page,
// lists its runners, shows its details and its three each-way tips, and
// marks the row as viewed. Also the window's tip method, a thin caller of
// the tip engine over what the runner list shows. A race page that cannot
// be loaded is said in the notice line, and nothing is read from an older
// test.html: the runner and tips lists stay empty and the row unmarked.
#include <QBrush>
#include <QColor>
#include <QTreeWidgetItem>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "app/window_chances.hpp"
#include "readers/race_page_scanner.hpp"
#include "readers/race_store.hpp"
#include "readers/selection_scanner.hpp"
#include "service/addresses.hpp"
#include "service/load_notice.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {

namespace {

// Colour of a race row that has been viewed.
const QColor kViewedRaceColour(0, 0, 192);

// Runs one step of a handler; a step that fails is skipped silently so the
// handler goes on with its next step and always leaves the busy state.
template <class Step>
void guarded(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

QString qText(const Text& text) { return QString::fromStdU16String(text); }

Text itemText(const QTreeWidgetItem* item, int column) { return item->text(column).toStdU16String(); }

// The race list's selected row: the current row when it is selected,
// otherwise the first selected row. Throws when no row is selected.
const QTreeWidgetItem& selectedRace(const QTreeWidget* list) {
  if (const QTreeWidgetItem* current = list->currentItem(); current && current->isSelected()) return *current;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) throw std::runtime_error("no race was chosen in the list");
  return *selected.front();
}

RunnerRow runnerListRow(const QTreeWidgetItem* item) {
  return {itemText(item, 0), itemText(item, 1), itemText(item, 2),
          itemText(item, 3), itemText(item, 4), itemText(item, 5)};
}

QStringList runnerListTexts(const RunnerRow& row) {
  return {qText(row.rowText), qText(row.form),   qText(row.horseName),
          qText(row.jockey),  qText(row.weight), qText(row.barrier)};
}

// The row text and every sub-item, in each column of the list.
void paintRow(QTreeWidget* list, QTreeWidgetItem* item, const QColor& colour) {
  for (int column = 0; column < list->columnCount(); ++column) item->setForeground(column, QBrush(colour));
}

// Draws every selected race row in the viewed-race colour and shows its
// details in the race labels.
void markSelectedRaces(frmParser& window) {
  QTreeWidget* races = window.lstRaceName;
  for (int i = 0; i < races->topLevelItemCount(); ++i) {
    QTreeWidgetItem* race = races->topLevelItem(i);
    if (!race->isSelected()) continue;
    paintRow(races, race, kViewedRaceColour);
    window.lblTrackName->setText(QStringLiteral("TrackName: ") + race->text(3));
    window.lblRaceTime->setText(QStringLiteral("Time: ") + race->text(2));
    window.lblRaceLength->setText(QStringLiteral("Length: ") + race->text(4));
    window.lblRaceNumber->setText(race->text(1));
  }
}

// Reads the race page just saved as test.html, scans it into the store and
// lists the store's runners. Returns the page as read, for the record.
Text listSavedRace(frmParser& window) {
  Text pageText, asRead;
  guarded([&] {
    const QString path = window.appFilePath(QStringLiteral("test.html"));
    if (fileExists(path)) pageText = readFileText(std::filesystem::path(path.toStdU16String()));
    if (window.recordWriter) asRead = pageText;
  });
  guarded([&] {
    scanRacePage(pageText, raceStore(), [&window] {
      window.pgBar->setValue(window.pgBar->maximum());
      window.pgBar->hide();
    });
  });
  guarded([&] { window.lstRaces->clear(); });
  // Each runner row is a step of its own: one that cannot be built is left
  // out. Slots past the store's last one cannot be built, so the loop stops
  // there instead of failing once for every row end a page may hold.
  const int lastRunner = std::min(raceStore().runnerIndex - 1, kLastRunnerSlot);
  for (int r = 1; r <= lastRunner; ++r)
    guarded([&] { new QTreeWidgetItem(window.lstRaces, runnerListTexts(runnerRow(raceStore().runners.at(r)))); });
  return asRead;
}

}  // namespace

std::vector<RunnerRow> frmParser::runnerListRows() const {
  std::vector<RunnerRow> rows;
  rows.reserve(static_cast<std::size_t>(lstRaces->topLevelItemCount()));
  for (int i = 0; i < lstRaces->topLevelItemCount(); ++i) rows.push_back(runnerListRow(lstRaces->topLevelItem(i)));
  return rows;
}

void frmParser::workoutPlaces() {
  const std::vector<RunnerRow> rows = runnerListRows();
  for (const TipRow& tip : computeTips(rows))
    new QTreeWidgetItem(lstResults, QStringList{qText(tip.tip), qText(tip.horseName), qText(tip.win)});
  showChanceTips(lstResults, rows);
}

void frmParser::lstRaceName_DblClick() {
  Text linkText, raceNo, trackName;
  RaceListing listing;

  guarded([&] {
    lblTrackName->setText(QStringLiteral("TrackName: "));
    lblRaceTime->setText(QStringLiteral("Time: "));
    lblRaceLength->setText(QStringLiteral("Length: "));
    lblRaceNumber->setText(QStringLiteral(" "));
  });
  guarded([&] {
    if (lstRaces->topLevelItemCount() > 0) lstRaces->clear();
    if (lstResults->topLevelItemCount() > 0) lstResults->clear();
  });
  guarded([&] { enterBusyState(); });
  guarded([&] {
    const QTreeWidgetItem& race = selectedRace(lstRaceName);
    linkText = itemText(&race, 0);
    raceNo = itemText(&race, 1);
    trackName = itemText(&race, 3);
    listing = {linkText, raceNo, itemText(&race, 2), trackName, itemText(&race, 4)};
  });
  // The address takes the link without its first character.
  const QString address =
      QString::fromStdString(raceFormAddress(serviceBaseUrl.toStdString(), linkText, raceNo));
  const Text page = racePageName(raceNo, trackName);
  const bool loaded = pageLoaded(page, address, [&] { Parse(address); });
  Text pageText;
  if (loaded) pageText = listSavedRace(*this);
  guarded([&] {
    lblTitle->setText(lblTitle->text() + QStringLiteral("    --> Track name: ") + qText(trackName) +
                      QStringLiteral("Race #. ") + qText(raceNo));
  });
  if (loaded) {
    guarded([&] { workoutPlaces(); });
    guarded([&] { recordRaceOnView(listing, address.toStdString(), std::move(pageText)); });
    guarded([&] { markSelectedRaces(*this); });
    guarded([&] {
      if (lstRaces->topLevelItemCount() == 0) showNotice(qText(notRacePageNotice(page)));
    });
  }
  guarded([&] { leaveBusyState(lstRaceName); });
}

}  // namespace placewise
