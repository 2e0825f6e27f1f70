// The meeting tips window: every race of one meeting with its three tips,
// loaded several at once in the background, a progress bar with Cancel,
// the rating breakdown of the selected race, and the sheet's exports
// (clipboard text, CSV file, print or PDF). It works on its own copy of the
// meeting's races and never touches the main window or its working files.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <memory>

#include "app/rating_breakdown.hpp"
#include "service/meeting_sheet_loader.hpp"
#include "tips/meeting_sheet.hpp"

namespace placewise {

class RecordWriter;

// The races of one meeting as the sheet's rows: race, time, track, length
// and the three tips, or why a race has none.
class SheetRacesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit SheetRacesModel(std::vector<SheetRace>& races, QObject* parent = nullptr);

  // The race at `row` has changed.
  void raceChanged(int row);
  // Whether the row shows a reason in place of tips.
  bool showsReason(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<SheetRace>& races_;
};

class MeetingTipsWindow : public QWidget {
  Q_OBJECT
 public:
  // `sheet` holds the date and one meeting with its races as listed.
  MeetingTipsWindow(MeetingSheet sheet, SheetLoadOptions options, QWidget* parent = nullptr);
  // Cancels the loads still running and waits for them to end.
  ~MeetingTipsWindow() override;

  // Every race whose tips the window shows goes to `writer` from then on.
  void setRecordWriter(std::shared_ptr<RecordWriter> writer) { recordWriter_ = std::move(writer); }

  // Starts loading every race; once per window.
  void start();
  // Stops the transfers; the races not done show "cancelled".
  void cancel();
  bool isLoading() const { return loading_; }
  bool wasCancelled() const { return cancelled_; }
  // Selects the race at `row`, shows its breakdown and scrolls its row into
  // view; a row outside the sheet chooses nothing.
  void chooseRace(int row);
  // Whether this window shows the same races (in the same order) as `races`.
  bool shows(const std::vector<RaceListing>& races) const;

  const MeetingSheet& sheet() const { return sheet_; }
  // The printer the print dialog sets up; it keeps its settings between prints.
  QPrinter& printer() { return printer_; }

  // The buttons' actions.
  void copySheet();
  void saveCsv();
  void printSheet();

  // Controls, each under its own name as objectName.
  QLabel* lblMeeting = nullptr;
  QTableView* tblRaces = nullptr;
  RatingBreakdownView* breakdown = nullptr;
  QProgressBar* pgRaces = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdCopy = nullptr;
  QPushButton* cmdSaveCsv = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdRecord = nullptr;

 signals:
  // Every race is done, or the rest were cancelled.
  void loadFinished(bool cancelled);
  // The "Record" button: the record window is wanted.
  void recordRequested();

 private:
  void createControls();
  void setUpKeyboard();
  void describeControls();
  void raceUpdated(std::size_t index, const SheetRace& race, std::size_t done, std::size_t total);
  // A race done with its three tips goes to the record writer, if any.
  void recordShown(const SheetRace& race) const;
  void loadEnded(bool cancelled);
  void showSelectedRace();
  void showProgress(std::size_t done, bool cancelled);
  void fitSpan(int row);
  QString raceTitle(const SheetRace& race) const;
  QString suggestedFileName(const QString& extension) const;

  MeetingSheet sheet_;
  std::vector<SheetRace>& races_;
  const SheetLoadOptions options_;
  SheetRacesModel* model_ = nullptr;
  QPrinter printer_{QPrinter::HighResolution};
  bool loading_ = false;
  bool cancelled_ = false;
  std::unique_ptr<MeetingSheetLoader> loader_;
  std::shared_ptr<RecordWriter> recordWriter_;
};

}  // namespace placewise
