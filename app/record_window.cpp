// The record window's controls, its two models and the charts. The figures
// come whole from the record's report; here they are only put in words.
#include "app/record_window.hpp"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <set>

#include "app/chances_tab.hpp"
#include "record/date_entry.hpp"
#include "record/record_dates.hpp"
#include "record/record_store.hpp"
#include "record/results.hpp"

namespace placewise {
namespace {

constexpr int kMostChartPoints = 1000;  // more points than pixels only cost drawing time

QString percent(double share) { return QString::number(share * 100.0, 'f', 1) + QLatin1Char('%'); }

QString rateText(const Rate& rate) {
  return percent(rate.value()) + QStringLiteral(" (%1/%2)").arg(rate.hits).arg(rate.chances);
}

QString units(double value) { return QString::number(value, 'f', 2); }

QString placedText(const std::optional<bool>& placed) {
  if (!placed) return {};
  return *placed ? QStringLiteral("yes") : QStringLiteral("no");
}

// The series with at most kMostChartPoints points, the last always kept.
template <class Point, class Value>
QLineSeries* seriesOf(const std::vector<Point>& points, const QString& name, Value value) {
  auto* series = new QLineSeries;
  series->setName(name);
  const std::size_t step = std::max<std::size_t>(1, points.size() / kMostChartPoints);
  for (std::size_t i = 0; i < points.size(); i += step) series->append(static_cast<double>(i + 1), value(points[i]));
  if (!points.empty() && (points.size() - 1) % step != 0)
    series->append(static_cast<double>(points.size()), value(points.back()));
  return series;
}

void showSeries(QChartView* view, const QString& title, const QString& unit, const QList<QLineSeries*>& series) {
  auto* chart = new QChart;
  chart->setTitle(title);
  for (QLineSeries* s : series) chart->addSeries(s);
  chart->createDefaultAxes();
  const QList<QAbstractAxis*> x = chart->axes(Qt::Horizontal), y = chart->axes(Qt::Vertical);
  if (!x.isEmpty()) x.front()->setTitleText(QStringLiteral("Races with results"));
  if (!y.isEmpty()) y.front()->setTitleText(unit);
  // Round figures on both axes, so the ticks read as a punter counts.
  for (QAbstractAxis* axis : chart->axes())
    if (auto* values = qobject_cast<QValueAxis*>(axis)) {
      values->applyNiceNumbers();
      values->setLabelFormat(QStringLiteral("%.0f"));
    }
  chart->legend()->setAlignment(Qt::AlignBottom);
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

QStringList groupRow(const QString& group, const ReportGroup& g) {
  const RecordFigures& f = g.figures;
  return {group,
          QString::fromStdString(g.label),
          QString::number(f.races),
          rateText(f.tipPlaced[0]),
          rateText(f.anyTipPlaced),
          percent(f.chance),
          units(f.lift(0)),
          units(f.stakes.profit())};
}

// The record for `options`, read off the window thread; never throws.
RecordRead readRecord(const std::filesystem::path& file, const ReportOptions& options, bool allMeetings) {
  RecordRead read;
  read.options = options;
  try {
    RecordStore store(file, RecordAccess::Read);
    read.lines = store.raceLines(options.filter);
    read.report = reportOf(read.lines, options);
    if (allMeetings && options.filter.meeting) read.allLines = store.raceLines({});
  } catch (const std::exception& error) {
    read.error = error.what();
  }
  return read;
}

constexpr int kLongestQuote = 40;  // characters of a box's text quoted in the notice line

// The box marked by a warning sign at its end, `problem` its tip; no mark
// when `problem` is empty. Returns whether the box was marked before.
bool markBox(QLineEdit* box, const QString& problem) {
  auto* mark = box->findChild<QAction*>(QStringLiteral("actProblem"));
  const bool wasMarked = mark && mark->isVisible();
  if (!mark && problem.isEmpty()) return false;
  if (!mark) {
    mark = box->addAction(box->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    mark->setObjectName(QStringLiteral("actProblem"));
  }
  mark->setVisible(!problem.isEmpty());
  mark->setToolTip(problem);
  return wasMarked;
}

// "From: "rubbish" is not a date (...)."; empty when nothing is wrong.
QString boxProblem(const char* box, const QLineEdit* edit, const std::string& what) {
  if (what.empty()) return {};
  QString typed = edit->text().trimmed();
  if (typed.size() > kLongestQuote) typed = typed.left(kLongestQuote) + QStringLiteral("\u2026");
  return QStringLiteral("%1: \"%2\" %3.").arg(QLatin1String(box), typed, QString::fromStdString(what));
}

}  // namespace

void RecordRacesModel::setRaces(std::vector<RaceLine> races, const PlaceTerms& terms) {
  beginResetModel();
  races_ = std::move(races);
  terms_ = terms;
  endResetModel();
}

int RecordRacesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(races_.size());
}

int RecordRacesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 10; }

QVariant RecordRacesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const RaceLine& race = races_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (column >= 3 && column <= 5) {
    const std::size_t k = static_cast<std::size_t>(column - 3);
    if (k >= race.tips.size()) return {};
    const QString name = k < race.tipNames.size() ? QString::fromStdString(race.tipNames[k]) : QString();
    return QString::number(race.tips[k]) + QLatin1Char(' ') + name;
  }
  if (column >= 7) return placedText(tipPlaced(race, column - 7, terms_));
  switch (column) {
    case 0:
      return QString::fromStdString(race.date);
    case 1:
      return QString::fromStdString(race.meetingName);
    case 2:
      return race.raceNo;
    default:
      return race.result ? QString::fromStdString(placingsText(*race.result)) : QString();
  }
}

QVariant RecordRacesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kNames[] = {"Date",    "Meeting", "Race",       "1st tip",    "2nd tip",
                                       "3rd tip", "Finish",  "1st placed", "2nd placed", "3rd placed"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 10) return {};
  return QString::fromLatin1(kNames[section]);
}

void RecordGroupsModel::setReport(const RecordReport& report) {
  beginResetModel();
  rows_.clear();
  for (const TipRankFigures& t : report.byTipRank)
    rows_.push_back({QStringLiteral("Tip rank"), QString::fromStdString(t.label), QString::number(t.placed.chances),
                     rateText(t.placed), QString(), percent(report.figures.chance), units(t.lift),
                     units(t.stakes.profit())});
  for (const ReportGroup& g : report.byTrack) rows_.push_back(groupRow(QStringLiteral("Track"), g));
  for (const ReportGroup& g : report.byDistance) rows_.push_back(groupRow(QStringLiteral("Distance"), g));
  for (const ReportGroup& g : report.byFieldSize) rows_.push_back(groupRow(QStringLiteral("Field size"), g));
  endResetModel();
}

int RecordGroupsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordGroupsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant RecordGroupsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return rows_[static_cast<std::size_t>(index.row())].value(index.column());
}

QVariant RecordGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kNames[] = {"Breakdown",      "Group",  "Races", "Tip placed",
                                       "Any tip placed", "Chance", "Lift",  "Profit (units)"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 8) return {};
  return QString::fromLatin1(kNames[section]);
}

RecordWindow::RecordWindow(std::filesystem::path file, ResultsService service, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)), service_(std::move(service)) {
  setObjectName(QStringLiteral("frmRecord"));
  setWindowTitle(QStringLiteral("Record"));
  setAttribute(Qt::WA_DeleteOnClose);
  createControls();
  resize(1100, 760);
  refresh();
}

void RecordWindow::createControls() {
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  txtFrom = named(new QLineEdit, "txtFrom");
  txtTo = named(new QLineEdit, "txtTo");
  for (QLineEdit* edit : {txtFrom, txtTo}) {
    edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    connect(edit, &QLineEdit::editingFinished, this, &RecordWindow::refresh);
  }
  cmbMeeting = named(new QComboBox, "cmbMeeting");
  chkFourPlaces = named(new QCheckBox(QStringLiteral("Four places for 16 or more starters")), "chkFourPlaces");
  connect(cmbMeeting, &QComboBox::activated, this, &RecordWindow::refresh);
  connect(chkFourPlaces, &QCheckBox::toggled, this, &RecordWindow::refresh);
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("From")));
  filters->addWidget(txtFrom);
  filters->addWidget(new QLabel(QStringLiteral("to")));
  filters->addWidget(txtTo);
  filters->addWidget(new QLabel(QStringLiteral("Meeting")));
  filters->addWidget(cmbMeeting, 1);
  filters->addWidget(chkFourPlaces);

  lblSummary = named(new QLabel, "lblSummary");
  lblSummary->setTextFormat(Qt::PlainText);
  lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSummary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  chtProfit = named(new QChartView, "chtProfit");
  chtStrikeRate = named(new QChartView, "chtStrikeRate");
  for (QChartView* view : {chtProfit, chtStrikeRate}) {
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(240);
  }
  reportArea_ = new QWidget;
  auto* top = new QHBoxLayout(reportArea_);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(lblSummary, 2);
  top->addWidget(chtProfit, 3);
  top->addWidget(chtStrikeRate, 3);

  races_ = new RecordRacesModel(this);
  groups_ = new RecordGroupsModel(this);
  tblRaces = named(new QTableView, "tblRaces");
  tblBreakdown = named(new QTableView, "tblBreakdown");
  tblRaces->setModel(races_);
  tblBreakdown->setModel(groups_);
  for (QTableView* table : {tblRaces, tblBreakdown}) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
  }
  auto* tabs = new QTabWidget;
  tabs->addTab(tblRaces, QStringLiteral("Races"));
  tabs->addTab(tblBreakdown, QStringLiteral("Breakdowns"));
  tabs->addTab(chances_ = new ChancesTab(file_), QStringLiteral("Chances"));
  connect(tblRaces, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { showRace(index.row()); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(reportArea_);
  layout->addWidget(tabs, 1);
  layout->addLayout(createActions());
}

ReportOptions RecordWindow::chosenOptions() const {
  ReportOptions options;
  const auto dateOf = [](const QLineEdit* edit) -> std::optional<std::string> {
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return isoDate(text.toStdString());
  };
  options.filter.from = dateOf(txtFrom);
  options.filter.to = dateOf(txtTo);
  if (cmbMeeting->currentIndex() > 0) options.filter.meeting = cmbMeeting->currentText().toStdString();
  options.terms.fourPlacesAt16 = chkFourPlaces->isChecked();
  return options;
}

void RecordWindow::fillMeetings(const std::vector<RaceLine>& all) {
  const QString chosen = cmbMeeting->currentIndex() > 0 ? cmbMeeting->currentText() : QString();
  std::set<std::string> names;
  for (const RaceLine& race : all) names.insert(race.meetingName);
  cmbMeeting->clear();
  cmbMeeting->addItem(QStringLiteral("All meetings"));
  for (const std::string& name : names) cmbMeeting->addItem(QString::fromStdString(name));
  cmbMeeting->setCurrentIndex(std::max(0, cmbMeeting->findText(chosen)));
}

void RecordWindow::refresh() {
  if (!checkPeriod()) return;
  const std::uint64_t number = ++refreshNumber_;
  runRecordTask(
      reads_,
      [file = file_, options = chosenOptions(), meetings = cmbMeeting->count() == 0] {
        return readRecord(file, options, meetings);
      },
      [this, number](RecordRead read) {
        if (number == refreshNumber_) showRecord(std::move(read));
      });
}

void RecordWindow::showRecord(RecordRead read) {
  if (!read.error.empty()) {
    report_ = {};
    races_->setRaces({}, {});
    groups_->setReport(report_);
    lblSummary->setText(QString::fromStdString(read.error));
    return;
  }
  report_ = std::move(read.report);
  if (cmbMeeting->count() == 0) fillMeetings(read.allLines ? *read.allLines : read.lines);
  races_->setRaces(std::move(read.lines), read.options.terms);
  groups_->setReport(report_);
  showSummary();
  showCharts();
  chances_->refresh(read.options);
}

// Each box of the period marked with what is wrong with it, if anything,
// and the notice line saying so; true when both are right.
bool RecordWindow::checkPeriod() {
  const DateEntry from = readDateEntry(txtFrom->text().toStdString());
  const DateEntry to = readDateEntry(txtTo->text().toStdString());
  const QString fromProblem = boxProblem("From", txtFrom, from.problem);
  const QString toProblem =
      boxProblem("To", txtTo, from.date && to.date && *to.date < *from.date ? "is before From" : to.problem);
  const bool fromWasMarked = markBox(txtFrom, fromProblem), toWasMarked = markBox(txtTo, toProblem);
  if (fromProblem.isEmpty() && toProblem.isEmpty()) {
    if (fromWasMarked || toWasMarked) notice({});
    return true;
  }
  notice((fromProblem + QLatin1Char(' ') + toProblem).trimmed());
  return false;
}

void RecordWindow::showSummary() {
  const RecordReport& r = report_;
  const RecordFigures& f = r.figures;
  const QString period = QString::fromStdString(r.options.filter.from.value_or("the first race")) +
                         QStringLiteral(" to ") + QString::fromStdString(r.options.filter.to.value_or("the last"));
  QStringList lines = {
      QStringLiteral("Period: ") + period,
      QStringLiteral("Place terms: ") + QString::fromStdString(r.termsText),
      QStringLiteral("Races tipped: %1, with results: %2").arg(r.racesTipped).arg(r.racesWithResults),
      QString(),
      QStringLiteral("Place strike rate (tips as first shown)"),
      QStringLiteral("  1st tip: ") + rateText(f.tipPlaced[0]),
      QStringLiteral("  2nd tip: ") + rateText(f.tipPlaced[1]),
      QStringLiteral("  3rd tip: ") + rateText(f.tipPlaced[2]),
      QStringLiteral("  Any tip placed: ") + rateText(f.anyTipPlaced),
      QStringLiteral("Win strike rate, 1st tip: ") + rateText(f.tipWon[0]),
      QString(),
      QStringLiteral("What chance alone gives: one runner ") + percent(f.chance) + QStringLiteral(", any of three ") +
          percent(f.chanceAny),
      QStringLiteral("Lift over chance: 1st tip %1, any tip %2").arg(units(f.lift(0)), units(f.liftAny())),
      QString(),
      QStringLiteral("Each way, level stakes (%1 races with dividends)").arg(f.stakes.races),
      QStringLiteral("  Turnover: %1 units, profit: %2 units").arg(units(f.stakes.turnover), units(f.stakes.profit())),
      QStringLiteral("  Return on turnover: ") + percent(f.stakes.returnOnTurnover()),
  };
  lblSummary->setText(lines.join(QLatin1Char('\n')));
}

void RecordWindow::showCharts() {
  const QString terms = QString::fromStdString(report_.termsText);
  showSeries(chtProfit, QStringLiteral("Cumulative each-way profit"), QStringLiteral("Units"),
             {seriesOf(report_.cumulativeProfit, QStringLiteral("Profit, level stakes"),
                       [](const ProfitPoint& p) { return p.profit; })});
  showSeries(chtStrikeRate, QStringLiteral("Place strike rate, last %1 races").arg(kRollingRaces),
             QStringLiteral("Percent"),
             {seriesOf(report_.rollingPlaceRate, QStringLiteral("Tips placed"),
                       [](const RatePoint& p) { return p.placeRate * 100.0; }),
              seriesOf(report_.rollingPlaceRate, QStringLiteral("Chance"),
                       [](const RatePoint& p) { return p.chance * 100.0; })});
  chtProfit->setToolTip(terms);
  chtStrikeRate->setToolTip(terms);
}

}  // namespace placewise
