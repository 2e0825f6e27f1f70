// The record window: the record's report for a chosen period and meeting
// (summary with the place terms it used, the cumulative each-way profit and
// the rolling place strike rate beside chance, the breakdowns) and the
// table of races. Everything it shows is worked out by the record; the
// window only lays it out.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "record/report.hpp"

QT_FORWARD_DECLARE_CLASS(QChartView)

namespace placewise {

// The races of the report's period: date, meeting, race, the three tips,
// the finish, and whether each tip placed.
class RecordRacesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRaces(std::vector<RaceLine> races, const PlaceTerms& terms);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<RaceLine> races_;
  PlaceTerms terms_;
};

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

class RecordWindow : public QWidget {
  Q_OBJECT
 public:
  RecordWindow(std::filesystem::path file, QWidget* parent = nullptr);

  // Reads the record again for the period, meeting and terms chosen. A
  // record that cannot be read is said in lblSummary.
  void refresh();
  const RecordReport& report() const { return report_; }

  // Controls, each under its own name as objectName.
  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtTo = nullptr;
  QComboBox* cmbMeeting = nullptr;
  QCheckBox* chkFourPlaces = nullptr;
  QLabel* lblSummary = nullptr;
  QChartView* chtProfit = nullptr;
  QChartView* chtStrikeRate = nullptr;
  QTableView* tblBreakdown = nullptr;
  QTableView* tblRaces = nullptr;

 private:
  void createControls();
  ReportOptions chosenOptions() const;
  void fillMeetings(const std::vector<RaceLine>& all);
  void showSummary();
  void showCharts();

  const std::filesystem::path file_;
  RecordReport report_;
  RecordRacesModel* races_ = nullptr;
  RecordGroupsModel* groups_ = nullptr;
};

}  // namespace placewise
