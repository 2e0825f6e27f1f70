// The record window: the record's report for a chosen period and meeting
// (summary with the place terms it used, the cumulative each-way profit and
// the rolling place strike rate beside chance, the breakdowns) and the
// table of races; a race's details on a double-click; results imported,
// typed or fetched; the table and the report exported. Everything it shows
// is worked out by the record; the window only lays it out.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "record/record_store.hpp"
#include "record/report.hpp"
#include "record/report_tables.hpp"

QT_FORWARD_DECLARE_CLASS(QChartView)

namespace placewise {

// The races of the report's period: date, meeting, race, the three tips,
// the finish, and whether each tip placed.
class RecordRacesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRaces(std::vector<RaceLine> races, const PlaceTerms& terms);
  const std::vector<RaceLine>& races() const { return races_; }
  const PlaceTerms& terms() const { return terms_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<RaceLine> races_;
  PlaceTerms terms_;
};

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
  QLabel* lblSummary = nullptr;
  QChartView* chtProfit = nullptr;
  QChartView* chtStrikeRate = nullptr;
  QTableView* tblBreakdown = nullptr;
  QTableView* tblRaces = nullptr;

 signals:
  void fetchEnded();

 private:
  void createControls();
  QLayout* createActions();
  void askImport();
  void askExportCsv();
  void askExportReport();
  void fetchDone(const QString& outcome);
  void setBusy(bool busy);
  void notice(const QString& text);
  std::optional<RecordedRace> recordedRaceAt(int row);
  QImage reportPicture(int scale) const;
  ReportOptions chosenOptions() const;
  void fillMeetings(const std::vector<RaceLine>& all);
  void showSummary();
  void showCharts();

  const std::filesystem::path file_;
  const ResultsService service_;
  QWidget* reportArea_ = nullptr;  // the summary and the charts, as a picture or a PDF shows them
  std::atomic<bool> fetchAbandoned_{false};
  std::thread fetch_;
  RecordReport report_;
  RecordRacesModel* races_ = nullptr;
  RecordGroupsModel* groups_ = nullptr;
};

}  // namespace placewise
