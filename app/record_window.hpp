// The record window: the record's report for a chosen period and meeting
// (summary with the place terms it used, the cumulative each-way profit and
// the rolling place strike rate beside chance, the breakdowns) and the
// table of races, sorted and filtered at will; a race's details on a
// double-click or Enter; results imported, typed or fetched; the table and
// the report exported. Everything it shows is worked out by the record; the
// window only lays it out. The summary and charts lie over the tabs of the
// tables in a splitter, so either can be given the room; a table is added
// as a tab of tabRecord.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/record_charts.hpp"
#include "app/record_races.hpp"
#include "app/report_export.hpp"
#include "record/record_store.hpp"
#include "record/report.hpp"

namespace placewise {

// The breakdowns: one row per track, distance band, field size and tip rank.
class RecordGroupsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setReport(const RecordReport& report);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<QStringList> rows_;
};

// Where the results pages of the recorded races are published; either
// empty: nowhere, and results come in by CSV or by hand.
struct ResultsService {
  std::string baseUrl;      // scheme and host, no trailing slash
  std::string resultsPath;  // from "/" to a final "/"
};

class RecordWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RecordWindow(std::filesystem::path file, ResultsService service = {}, QWidget* parent = nullptr);
  // Ends a fetch still running and waits for its thread.
  ~RecordWindow() override;

  // Reads the record again for the period, meeting and terms chosen. A
  // record that cannot be read is said in lblSummary.
  void refresh();
  const RecordReport& report() const { return report_; }

  // The buttons' actions once a file is chosen; each says its outcome in
  // lblNotice and reads the record again when it changed.
  void importResultsFile(const QString& path);
  void exportCsvTo(const QString& path);
  void exportReportTo(const QString& path);  // a PDF for a ".pdf" name, else a PNG picture
  // The results of the period's races that have none, fetched on a thread
  // of their own; fetchEnded follows, the busy state left in every case.
  void fetchResults();
  bool isFetching() const { return fetch_.joinable(); }
  // The race of the table's row: its details, or a dialog to type its result.
  void showRace(int row);
  void enterResult(int row);

  // Controls, each under its own name as objectName.
  QPushButton* btnImport = nullptr;
  QPushButton* btnEnterResult = nullptr;
  QPushButton* btnFetchResults = nullptr;
  QPushButton* btnExportCsv = nullptr;
  QPushButton* btnExportReport = nullptr;
  QLabel* lblNotice = nullptr;

  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtTo = nullptr;
  QComboBox* cmbMeeting = nullptr;
  QCheckBox* chkFourPlaces = nullptr;
  QLabel* lblNextStep = nullptr;  // what to do when the record holds too little; hidden otherwise
  QLabel* lblSummary = nullptr;
  RecordChart* chtProfit = nullptr;
  RecordChart* chtStrikeRate = nullptr;
  QSplitter* splRecord = nullptr;  // the report over the tables
  QSplitter* splReport = nullptr;  // the summary beside the two charts
  QTabWidget* tabRecord = nullptr;
  QComboBox* cmbTrack = nullptr;
  QComboBox* cmbTipRank = nullptr;
  QComboBox* cmbOutcome = nullptr;
  QLabel* lblShown = nullptr;      // "12 of 40 races"
  QTableView* tblRaces = nullptr;
  QTableView* tblBreakdown = nullptr;

  // The races of the table as it shows them, filtered and sorted.
  std::vector<RaceLine> shownRaces() const;

 signals:
  void fetchEnded();

 private:
  void createControls();
  void shareRoom();
  QWidget* createFilters();
  QWidget* createReportArea();
  QWidget* createRacesPage();
  void setUpTable(QTableView* table);
  void setUpKeyboard();
  void describeControls();
  void fillTracks(const std::vector<RaceLine>& races);
  void showTableFilters();
  void showNextStep(int racesInRecord);
  QLayout* createActions();
  void askImport();
  void askExportCsv();
  void askExportReport();
  void fetchDone(const QString& outcome);
  void setBusy(bool busy);
  void notice(const QString& text);
  std::optional<RecordedRace> recordedRaceAt(int row);
  // The row of the record's races that the table's `row` shows.
  int raceRow(int tableRow) const;
  QImage reportPicture(int scale) const;
  ReportHeading reportHeading() const;
  ReportOptions chosenOptions() const;
  void fillMeetings(const std::vector<RaceLine>& all);
  void showSummary();
  void showCharts();

  const std::filesystem::path file_;
  const ResultsService service_;
  QScrollArea* summaryArea_ = nullptr;  // the summary and the next step, scrolled when the room is short
  std::atomic<bool> fetchAbandoned_{false};
  std::thread fetch_;
  RecordReport report_;
  RecordRacesModel* races_ = nullptr;
  RecordRacesFilter* shownRaces_ = nullptr;
  RecordGroupsModel* groups_ = nullptr;
};

}  // namespace placewise
