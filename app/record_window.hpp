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
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/record_charts.hpp"
#include "app/record_races.hpp"
#include "app/report_export.hpp"
#include "app/window_task.hpp"
#include "record/record_store.hpp"
#include "record/report.hpp"
#include "record/report_tables.hpp"

namespace placewise {

// The breakdowns: for all races and for each track, distance band and
// field size, one row per tip and one for any tip; a group of too few races
// to judge greyed. Each header's tooltip says what its column counts.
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
  std::vector<BreakdownRow> rows_;
};

// Where the results pages of the recorded races are published; either
// empty: nowhere, and results come in by CSV or by hand.
struct ResultsService {
  std::string baseUrl;      // scheme and host, no trailing slash
  std::string resultsPath;  // from "/" to a final "/"
};

// The record as one refresh reads it, off the window thread.
struct RecordRead {
  ReportOptions options;
  std::vector<RaceLine> lines;
  RecordReport report;
  std::optional<std::vector<RaceLine>> allLines;  // every race, for the meeting box, when a meeting is chosen
  int racesInRecord = 0;  // the period's races, or the record's when the period holds none
  std::string error;                              // why the record could not be read
};

class RecordWindow : public QWidget {
  Q_OBJECT
 public:
  // Every record action runs off the window thread (window_task.hpp); the
  // window shows that it is busy meanwhile, and its outcome is shown when
  // it comes back. Each begins and returns at once.
  explicit RecordWindow(std::filesystem::path file, ResultsService service = {}, QWidget* parent = nullptr);
  // Stops a fetch still running, without waiting for it.
  ~RecordWindow() override;

  // Reads the record again for the period, meeting and terms chosen; a
  // period box that is wrong is marked, says why, and nothing is read. A
  // record that cannot be read is said in lblSummary.
  void refresh();
  const RecordReport& report() const { return report_; }
  // A record action under way whose outcome has not come back.
  bool isBusy() const { return reads_ + writes_ > 0 || fetching_; }

  // The buttons' actions once a file is chosen; each says its outcome in
  // lblNotice and reads the record again when it changed.
  void importResultsFile(const QString& path);
  void exportCsvTo(const QString& path);
  void exportReportTo(const QString& path);  // a PDF for a ".pdf" name, else a PNG picture
  // The results of the period's races that have none; pgbRecord counts the
  // races done ("12 of 40") and btnCancel stops the fetch, leaving the busy
  // state at once. fetchEnded follows once the fetch's work has ended.
  void fetchResults();
  void cancelFetch();
  bool isFetching() const { return fetching_; }
  // The race of the table's row: its details, or a dialog to type its result.
  void showRace(int row);
  void enterResult(int row);

  // Controls, each under its own name as objectName.
  QPushButton* btnImport = nullptr;
  QPushButton* btnEnterResult = nullptr;
  QPushButton* btnFetchResults = nullptr;
  QPushButton* btnExportCsv = nullptr;
  QPushButton* btnExportReport = nullptr;
  QProgressBar* pgbRecord = nullptr;  // shown while a record action runs
  QPushButton* btnCancel = nullptr;   // shown while a fetch runs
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
  void shareSummaryWidth();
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
  template <class Work, class Done>
  void runRecordTask(int& running, Work work, Done done);
  void showFetchProgress(int done, int total);
  void fetchDone(std::uint64_t fetch, const QString& outcome);
  void showBusy();
  void notice(const QString& text);
  bool checkPeriod();
  void showRecord(RecordRead read);
  void withRecordedRace(int row, std::function<void(const RecordedRace&)> then);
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
  int sharedSummaryWidth_ = 0;          // the summary's width as last shared, not moved since
  int reads_ = 0;   // refreshes and race details under way
  int writes_ = 0;  // imports under way
  bool fetching_ = false;
  std::uint64_t fetchNumber_ = 0;    // the latest fetch begun
  std::uint64_t refreshNumber_ = 0;  // the latest refresh begun: only its read is shown
  std::stop_source fetchStop_;
  RecordReport report_;
  RecordRacesModel* races_ = nullptr;
  RecordRacesFilter* shownRaces_ = nullptr;
  RecordGroupsModel* groups_ = nullptr;
  class ChancesTab* chances_ = nullptr;
};

// `work` runs off the window thread, counted in `running` until `done`
// has its outcome on the window thread.
template <class Work, class Done>
void RecordWindow::runRecordTask(int& running, Work work, Done done) {
  ++running;
  showBusy();
  runThenCallback(this, std::move(work), [this, &running, done = std::move(done)](auto outcome) mutable {
    --running;
    showBusy();
    done(std::move(outcome));
  });
}

}  // namespace placewise
