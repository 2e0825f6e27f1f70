// The record window's controls, its two models and the charts. The figures
// come whole from the record's report, and their words from the record's
// report tables, as placewise-cli prints them; here they are only laid out.
#include "app/record_window.hpp"

#include <QAction>
#include <QApplication>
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
#include "record/report_statistics.hpp"
#include "record/report_tables.hpp"
#include "record/results.hpp"

namespace placewise {
namespace {

constexpr int kMostChartPoints = 1000;  // more points than pixels only cost drawing time

QString qText(const std::string& utf8) { return QString::fromStdString(utf8); }

QBrush greyedText() { return QApplication::palette().brush(QPalette::Disabled, QPalette::Text); }

QString tooFewNote() {
  return QStringLiteral("Greyed: %1; %2 races with results are needed.")
      .arg(QLatin1String(kTooFewRaces))
      .arg(kRacesToJudge);
}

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

// A chart of too few races to judge says so in its title and draws its
// lines in greys, each still in its own pattern.
void greyOut(QChart* chart, const QList<QLineSeries*>& series) {
  chart->setTitle(chart->title() + QStringLiteral("<br>") + QLatin1String(kTooFewRaces));
  const Qt::PenStyle patterns[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
  for (qsizetype k = 0; k < series.size(); ++k) {
    QPen pen(QColor(0x80, 0x80, 0x80).lighter(100 + 25 * static_cast<int>(k)));
    pen.setWidth(2);
    pen.setStyle(patterns[k % 3]);
    series[k]->setPen(pen);
  }
}

void showSeries(QChartView* view, const QString& title, const QString& unit, const QList<QLineSeries*>& series,
                bool tooFew) {
  auto* chart = new QChart;
  chart->setTitle(title);
  for (QLineSeries* s : series) chart->addSeries(s);
  if (tooFew) greyOut(chart, series);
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

// The summary's lines: a heading alone, a figure under its label.
QString summaryText(const std::vector<SummaryLine>& lines) {
  QStringList texts;
  for (const SummaryLine& line : lines)
    texts << (line.figures.empty() ? qText(line.label)
                                   : qText(line.label) + QStringLiteral(": ") + qText(line.figures));
  return texts.join(QLatin1Char('\n'));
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
  static const char* const kCounts[] = {
      "The race day",
      "The meeting's name",
      "The race number",
      "The runner number and name of the best-rated runner, as first shown",
      "The second best-rated runner, as first shown",
      "The third best-rated runner, as first shown",
      "The first four home, by runner number; = joins a dead heat",
      "Whether the 1st tip finished within the places paid; empty without a result or when it was scratched",
      "Whether the 2nd tip finished within the places paid",
      "Whether the 3rd tip finished within the places paid"};
  if (orientation != Qt::Horizontal || section < 0 || section >= 10) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kNames[section]);
  if (role == Qt::ToolTipRole) return QString::fromLatin1(kCounts[section]);
  return {};
}

void RecordGroupsModel::setReport(const RecordReport& report) {
  beginResetModel();
  rows_ = breakdownRows(report);
  endResetModel();
}

int RecordGroupsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordGroupsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(breakdownColumns().size());
}

QVariant RecordGroupsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const BreakdownRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return qText(row.cells[static_cast<std::size_t>(index.column())]);
    case Qt::ForegroundRole: return row.greyed ? QVariant(greyedText()) : QVariant();
    case Qt::ToolTipRole: return row.greyed ? QVariant(tooFewNote()) : QVariant();
    default: return {};
  }
}

QVariant RecordGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const BreakdownColumn& column = breakdownColumns()[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return qText(column.title);
  if (role == Qt::ToolTipRole) return qText(column.counts);
  return {};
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

// Greyed whole, with every figure, when there are too few races to judge.
void RecordWindow::showSummary() {
  lblSummary->setText(summaryText(summaryLines(report_)));
  lblSummary->setToolTip(qText(summaryHelp()));
  QPalette palette = QApplication::palette();
  if (report_.figures.tooFewToJudge()) palette.setBrush(QPalette::WindowText, greyedText());
  lblSummary->setPalette(palette);
}

void RecordWindow::showCharts() {
  const QString terms = QStringLiteral("Place terms: ") + qText(report_.termsText);
  const bool tooFew = report_.figures.tooFewToJudge();
  showSeries(chtProfit, QStringLiteral("Cumulative profit, level stakes"), QStringLiteral("Units"),
             {seriesOf(report_.cumulativeProfit, QStringLiteral("Each way"),
                       [](const ProfitPoint& p) { return p.profit; }),
              seriesOf(report_.cumulativeProfit, QStringLiteral("Win"),
                       [](const ProfitPoint& p) { return p.winProfit; }),
              seriesOf(report_.cumulativeProfit, QStringLiteral("Place"),
                       [](const ProfitPoint& p) { return p.placeProfit; })},
             tooFew);
  showSeries(chtStrikeRate, QStringLiteral("Place strike rate, last %1 races").arg(kRollingRaces),
             QStringLiteral("Percent"),
             {seriesOf(report_.rollingPlaceRate, QStringLiteral("Tips, average"),
                       [](const RatePoint& p) { return p.placeRate * 100.0; }),
              seriesOf(report_.rollingPlaceRate, QStringLiteral("Chance"),
                       [](const RatePoint& p) { return p.chance * 100.0; })},
             tooFew);
  chtProfit->setToolTip(
      terms + QStringLiteral("\nThe three tips' profit at one unit win and one unit place on each tip that started, "
                             "in races whose dividends are known: each way, and its win bets and place bets apart."));
  chtStrikeRate->setToolTip(
      terms + QStringLiteral("\nTips, average: of the three tips' starts in the last %1 races, the share that "
                             "placed. Chance: places paid / starters over the same races, what a runner "
                             "drawn at random would do. Their ratio is the lift: above 1, better than chance.")
                  .arg(kRollingRaces));
}

}  // namespace placewise
