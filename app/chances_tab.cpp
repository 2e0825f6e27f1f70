// The tab lays out what the record's chances report gives; every figure is
// a finite number worked out there, and a report that cannot be made says
// why in lblChances.
#include "app/chances_tab.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <ctime>

#include "app/window_keys.hpp"
#include "record/figure_text.hpp"

namespace placewise {
namespace {

// Figures as the record writes them everywhere: four places, or a percentage to one.
QString fixed(double x, int decimals = 4) { return QString::fromStdString(fixedText(x, decimals)); }
QString percent(double x) { return QString::fromStdString(percentText(x)); }

// The log loss to four places, then the pseudo-R² to three places in brackets.
QString scoreText(const ModelScore& s) {
  return fixed(s.logLoss) + QStringLiteral(" (pseudo-R\u00b2 ") + fixed(s.pseudoR2, 3) + QLatin1Char(')');
}

// The mean difference, then its low and high bounds in square brackets, each to four places.
QString differenceText(const LossDifference& d) {
  return fixed(d.mean) + QStringLiteral(" [") + fixed(d.low) + QStringLiteral(", ") + fixed(d.high) + QLatin1Char(']');
}

// One line per entry. The date range shows only when some race was judged, and the live scores
// only when the live chances have races. An empty entry makes a blank line, and the last line is
// the fit in use or, without one, what a fit still needs.
QString summaryOf(const ChancesReport& r) {
  const WalkForwardReport& w = r.walkForward;
  QStringList lines = {
      QStringLiteral("Judged on races they never saw: %1 of %2 races with results").arg(w.racesJudged).arg(w.racesWithResults) +
          (w.racesJudged > 0 ? QStringLiteral(" (%1 to %2)").arg(QString::fromStdString(w.firstDay), QString::fromStdString(w.lastDay))
                             : QString()),
      QStringLiteral("Log loss per race, lower is better:"),
      QStringLiteral("  chance (1/N): ") + fixed(w.chance.logLoss),
      QStringLiteral("  design rating: ") + scoreText(w.design),
      QStringLiteral("  full model: ") + scoreText(w.full),
      QStringLiteral("Full model minus design rating, race by race: ") + differenceText(w.fullVsDesign),
      QString::fromStdString(verdict(w)),
      QString(),
      QStringLiteral("Chances as shown, judged on their results: %1 races").arg(r.live.races) +
          (r.live.races > 0 ? QStringLiteral(", log loss ") + scoreText(r.live.live) +
                                  QStringLiteral(" against ") + fixed(r.live.chance.logLoss) + QStringLiteral(" for chance")
                            : QString()),
      r.fit ? QStringLiteral("In use: ") + QString::fromStdString(fitSummaryLine(*r.fit))
            : QString::fromStdString(chancesNeedText(w.racesWithResults)),
  };
  return lines.join(QLatin1Char('\n'));
}

// Bin chances are fractions and are plotted as percentages. The series has no parent until the
// chart takes it in addSeries.
QScatterSeries* pointsOf(const std::vector<CalibrationBin>& bins, const QString& name) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->setMarkerSize(9);
  for (const CalibrationBin& b : bins) series->append(b.predicted * 100.0, b.observed * 100.0);
  return series;
}

// The largest predicted or observed chance over all bins, as a fraction; 0 when there are no bins.
double largestOf(const std::vector<CalibrationBin>& bins) {
  double top = 0.0;
  for (const CalibrationBin& b : bins) top = std::max({top, b.predicted, b.observed});
  return top;
}

}  // namespace

ChancesTab::ChancesTab(std::filesystem::path file, QWidget* parent) : QWidget(parent), file_(std::move(file)) {
  setObjectName(QStringLiteral("tabChances"));
  lblChances = new QLabel(this);
  lblChances->setObjectName(QStringLiteral("lblChances"));
  lblChances->setTextFormat(Qt::PlainText);
  lblChances->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblChances->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lblChances->setWordWrap(true);
  btnFitChances = new QPushButton(QStringLiteral("Fit chances"), this);
  btnFitChances->setObjectName(QStringLiteral("btnFitChances"));
  btnFitChances->setToolTip(QStringLiteral("Fit every runner's chance on the races with results and keep the fit in the record"));
  connect(btnFitChances, &QPushButton::clicked, this, &ChancesTab::fitNow);
  chtReliability = new QChartView(this);
  chtReliability->setObjectName(QStringLiteral("chtReliability"));
  chtReliability->setRenderHint(QPainter::Antialiasing);
  // As small as the record window's charts may be, so the window still
  // fits a small screen at a large scale.
  const QFontMetrics metrics(font());
  // About 32 average characters wide and 9 lines high, measured in the tab's font.
  chtReliability->setMinimumSize(metrics.averageCharWidth() * 32, metrics.height() * 9);
  // Seven columns, one for each cell that showCalibration builds per bin.
  tblCalibration = new QTableWidget(0, 7, this);
  tblCalibration->setObjectName(QStringLiteral("tblCalibration"));
  tblCalibration->setHorizontalHeaderLabels({QStringLiteral("Chances"), QStringLiteral("Bin"), QStringLiteral("Predicted"),
                                             QStringLiteral("Observed"), QStringLiteral("95% interval"),
                                             QStringLiteral("Runners"), QStringLiteral("Within")});
  tblCalibration->verticalHeader()->hide();
  tblCalibration->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblCalibration->horizontalHeader()->setStretchLastSection(true);
  tblCalibration->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With Tab navigation off, Tab moves out of the table instead of from cell to cell.
  tblCalibration->setTabKeyNavigation(false);
  copyRowsOnCopyKey(tblCalibration);
  // The chart is a picture: the keyboard passes it by.
  chtReliability->setFocusPolicy(Qt::NoFocus);
  describeControls();

  // The figures, the button and the calibration table in a column; the
  // chart beside them, the whole height of the tab.
  auto* left = new QVBoxLayout;
  left->addWidget(lblChances);
  left->addWidget(btnFitChances, 0, Qt::AlignLeft);
  left->addWidget(tblCalibration, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 3);
  layout->addWidget(chtReliability, 2);
  // The same text start(false) shows, because the first refresh judges the report without fitting.
  lblChances->setText(QStringLiteral("Judging the chances\u2026"));
}

void ChancesTab::describeControls() {
  describeControl(lblChances, QStringLiteral("Chances"),
                  QStringLiteral("How well the chances did on races the fit never saw, and the fit in use"));
  describeControl(btnFitChances, QStringLiteral("Fit chances"),
                  QStringLiteral("Fits every runner's chance on the races with results and keeps the fit in the record"));
  describeControl(chtReliability, QStringLiteral("Reliability chart"),
                  QStringLiteral("Predicted against observed chances of winning and placing, beside the diagonal of "
                                 "perfect calibration"));
  describeControl(tblCalibration, QStringLiteral("Calibration"),
                  QStringLiteral("Ten bins of predicted chance with the rate observed, its 95% interval and the "
                                 "runners in each; Ctrl+C copies the selected rows"));
}

// Destroying a std::thread that is still joinable calls std::terminate, so a running worker is
// waited for here.
ChancesTab::~ChancesTab() {
  if (worker_.joinable()) worker_.join();
}

// Only the latest options asked for during a run are kept: three refreshes during one run lead to
// a single follow-up run with the third one's options.
void ChancesTab::refresh(const ReportOptions& options) {
  if (isWorking()) {
    waiting_ = options;
    return;
  }
  options_ = options;
  start(false);
}

// A click during a run is dropped, not queued.
void ChancesTab::fitNow() {
  if (isWorking()) return;
  start(true);
}

// The button stays disabled until finished runs. worker_ stays joinable until then, which is what
// isWorking reports.
void ChancesTab::start(bool fit) {
  btnFitChances->setEnabled(false);
  lblChances->setText(fit ? QStringLiteral("Fitting the chances\u2026") : QStringLiteral("Judging the chances\u2026"));
  // The worker gets copies of the file and options, so a refresh that replaces options_ during the
  // run does not change what it reads. It opens its own store on that thread.
  worker_ = std::thread([this, fit, file = file_, options = options_] {
    std::optional<ChancesReport> report;
    QString failure;
    try {
      RecordStore store(file);
      // The fit is stamped with the current time in whole seconds.
      if (fit) fitChances(store, static_cast<std::int64_t>(std::time(nullptr)));
      report = chancesReport(store, options);
    } catch (const std::exception& error) {
      failure = QString::fromStdString(error.what());
    }
    // Queued, so finished runs on the thread that owns the tab and never on the worker.
    QMetaObject::invokeMethod(this, [this, report, failure] { finished(report, failure); }, Qt::QueuedConnection);
  });
}

void ChancesTab::finished(const std::optional<ChancesReport>& report, const QString& failure) {
  // The worker has posted its last call, so the join returns at once. It must happen before start
  // assigns a new thread to worker_, since assigning over a joinable std::thread calls
  // std::terminate.
  if (worker_.joinable()) worker_.join();
  btnFitChances->setEnabled(true);
  // On failure the previous report stays shown.
  if (report) report_ = report;
  showReport();
  // The failure message goes above the previous summary when there is one, with a blank line
  // between them.
  if (!failure.isEmpty()) lblChances->setText(failure + (report_ ? QStringLiteral("\n\n") + lblChances->text() : QString()));
  // A refresh that arrived during the run starts now. reportShown waits for that run, so it is
  // emitted once, for the newest report.
  if (waiting_) {
    options_ = *waiting_;
    waiting_.reset();
    start(false);
    return;
  }
  emit reportShown();
}

void ChancesTab::showReport() {
  if (!report_) {
    lblChances->clear();
    tblCalibration->setRowCount(0);
    return;
  }
  lblChances->setText(summaryOf(*report_));
  showCalibration();
  showChart();
}

void ChancesTab::showCalibration() {
  // Three groups of rows: the walk-forward win and place bins, then the live win bins. Bins are
  // numbered from 1 within each group.
  const std::pair<QString, const std::vector<CalibrationBin>*> tables[] = {
      {QStringLiteral("Win"), &report_->walkForward.winCalibration},
      {QStringLiteral("Place"), &report_->walkForward.placeCalibration},
      {QStringLiteral("Live win"), &report_->live.winCalibration}};
  tblCalibration->setRowCount(0);
  for (const auto& [name, bins] : tables)
    for (std::size_t k = 0; k < bins->size(); ++k) {
      const CalibrationBin& b = (*bins)[k];
      const int row = tblCalibration->rowCount();
      tblCalibration->insertRow(row);
      // Yes when the predicted chance lies inside the observed rate's 95% interval, bounds
      // included.
      const bool within = b.predicted >= b.low && b.predicted <= b.high;
      const QStringList cells = {name, QString::number(k + 1), percent(b.predicted), percent(b.observed),
                                 percent(b.low) + QStringLiteral(" to ") + percent(b.high), QString::number(b.count),
                                 within ? QStringLiteral("yes") : QStringLiteral("no")};
      for (int c = 0; c < cells.size(); ++c) tblCalibration->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

void ChancesTab::showChart() {
  const WalkForwardReport& w = report_->walkForward;
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Reliability: predicted against observed"));
  chart->setMargins(QMargins(4, 4, 4, 4));
  // Both axes share one range in percent, at least 10. For example, a largest chance of 0.35 gives
  // 0 to 35, so the diagonal runs corner to corner. Live bins are not plotted.
  const double top = std::max({0.1, largestOf(w.winCalibration), largestOf(w.placeCalibration)}) * 100.0;
  auto* diagonal = new QLineSeries;
  diagonal->setName(QStringLiteral("Perfectly calibrated"));
  diagonal->append(0.0, 0.0);
  diagonal->append(top, top);
  chart->addSeries(diagonal);
  chart->addSeries(pointsOf(w.winCalibration, QStringLiteral("Win chance")));
  chart->addSeries(pointsOf(w.placeCalibration, QStringLiteral("Place chance")));
  chart->createDefaultAxes();
  const QList<QAbstractAxis*> x = chart->axes(Qt::Horizontal), y = chart->axes(Qt::Vertical);
  // Every axis gets the same range and five ticks labelled in whole percent.
  for (QAbstractAxis* axis : chart->axes()) {
    axis->setRange(0.0, top);
    if (auto* values = qobject_cast<QValueAxis*>(axis)) {
      values->setTickCount(5);
      values->setLabelFormat(QStringLiteral("%.0f"));
    }
  }
  if (!x.isEmpty()) x.front()->setTitleText(QStringLiteral("Predicted (%)"));
  if (!y.isEmpty()) y.front()->setTitleText(QStringLiteral("Observed (%)"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  // The view gives up the previous chart without deleting it, so it is deleted once the new one is
  // set.
  QChart* old = chtReliability->chart();
  chtReliability->setChart(chart);
  delete old;
}

}  // namespace placewise
