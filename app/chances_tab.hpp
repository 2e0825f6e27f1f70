// The record window's "Chances" tab: the chances judged on races they never
// saw (log loss and pseudo-R2 of chance, the design rating and the full
// model; the full model against the design rating race by race), the live
// chances judged, the fit in use, the calibration table and a reliability
// chart of predicted against observed with the diagonal. The report is
// worked out on a thread of its own; "Fit chances" fits and stores a new
// fit there first.
#pragma once

#include <QChartView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <thread>

#include "record/chance_record.hpp"

namespace placewise {

class ChancesTab : public QWidget {
  Q_OBJECT
 public:
  explicit ChancesTab(std::filesystem::path file, QWidget* parent = nullptr);
  // Waits for a report still being worked out.
  ~ChancesTab() override;

  // Works the report out again for the period and terms chosen; a report
  // asked for while one is under way follows it.
  void refresh(const ReportOptions& options);
  // Fits and stores the chances, then reports again.
  void fitNow();
  bool isWorking() const { return worker_.joinable(); }
  const std::optional<ChancesReport>& report() const { return report_; }

  QLabel* lblChances = nullptr;
  QChartView* chtReliability = nullptr;
  QTableWidget* tblCalibration = nullptr;
  QPushButton* btnFitChances = nullptr;

 signals:
  void reportShown();

 private:
  void describeControls();
  void start(bool fit);
  void finished(const std::optional<ChancesReport>& report, const QString& failure);
  void showReport();
  void showCalibration();
  void showChart();

  const std::filesystem::path file_;
  ReportOptions options_;
  std::optional<ReportOptions> waiting_;
  std::optional<ChancesReport> report_;
  std::thread worker_;
};

}  // namespace placewise
