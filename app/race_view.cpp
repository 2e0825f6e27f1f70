// The race view: a double-click on a race row loads that race's form page,
// lists its runners, shows its details and its three each-way tips, and
// marks the row as viewed. It keeps the race it built (runners, tips and
// breakdown) and hands that on to the lists, the rating breakdown and the
// record; nothing is read back from a list's texts. Also the window's tip
// method, a thin caller of the tip engine over the runners listed. A race
// page that cannot be loaded is said in the notice line, and nothing is
// read from an older test.html: the runner and tips lists stay empty and
// the row unmarked.
#include <QBrush>
#include <QColor>
#include <QTreeWidgetItem>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "app/guarded_steps.hpp"
#include "app/window_chances.hpp"
#include "readers/race_page_scanner.hpp"
#include "readers/race_store.hpp"
#include "readers/selection_scanner.hpp"
#include "service/addresses.hpp"
#include "service/load_notice.hpp"
#include "tips/race_report.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise {

namespace {

// Colour of a race row that has been viewed.
const QColor kViewedRaceColour(0, 0, 192);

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

// What the race view read from test.html: the page, for the record, and
// the runners the scan stored.
struct SavedRace {
  Text pageText;
  std::vector<RunnerRow> runners;
};

// Reads the race page just saved as test.html and scans it into the store;
// the runners are those the store holds, even when the scan stopped
// part-way. The page is kept only when the race will be recorded.
SavedRace readSavedRace(frmParser& window, bool keepPage) {
  SavedRace saved;
  Text pageText;
  guarded([&] {
    const QString path = window.appFilePath(QStringLiteral("test.html"));
    if (fileExists(path)) pageText = readFileText(std::filesystem::path(path.toStdU16String()));
    if (keepPage) saved.pageText = pageText;
  });
  guarded([&] {
    scanRacePage(pageText, raceStore(), [&window] {
      window.pgBar->setValue(window.pgBar->maximum());
      window.pgBar->hide();
    });
  });
  guarded([&] { assignStoredRunnerRows(saved.runners, raceStore()); });
  return saved;
}

void listRunners(QTreeWidget* list, const std::vector<RunnerRow>& runners) {
  for (const RunnerRow& runner : runners) new QTreeWidgetItem(list, runnerListTexts(runner));
}

}  // namespace

// The tips of the runners listed, rated by the tip engine, kept with the
// race on view and added to the tips list.
void frmParser::workoutPlaces() {
  raceOnView.tips = computeTips(raceOnView.runners, raceOnView.breakdown);
  for (const TipRow& tip : raceOnView.tips)
    new QTreeWidgetItem(lstResults, QStringList{qText(tip.tip), qText(tip.horseName), qText(tip.win)});
  showChanceTips(lstResults, raceOnView);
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
  const bool loaded = pageLoaded(page, [&] { Parse(address); });
  SavedRace saved;
  if (loaded) {
    saved = readSavedRace(*this, recording.writer() != nullptr);
    guarded([&] { lstRaces->clear(); });
    raceOnView = {};
    raceOnView.runners = std::move(saved.runners);
    guarded([&] { listRunners(lstRaces, raceOnView.runners); });
  }
  guarded([&] {
    lblTitle->setText(lblTitle->text() + QStringLiteral("    --> Track name: ") + qText(trackName) +
                      QStringLiteral("Race #. ") + qText(raceNo));
  });
  if (loaded) {
    guarded([&] { workoutPlaces(); });
    guarded([&] {
      recording.record(listedMeeting, listing, address.toStdString(), std::move(saved.pageText), raceOnView);
    });
    guarded([&] { markSelectedRaces(*this); });
    guarded([&] {
      if (lstRaces->topLevelItemCount() == 0) lblNotice->say(qText(notRacePageNotice(page)));
    });
  }
  guarded([&] { leaveBusyState(lstRaceName); });
}

}  // namespace placewise
