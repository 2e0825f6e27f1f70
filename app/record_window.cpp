// The record window's controls, the breakdowns' model and the charts. The
// figures come whole from the record's report, and their words from the
// record's report tables, as placewise-cli prints them; here they are only
// laid out.
#include "app/record_window.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/cell_tooltips.hpp"
#include "app/chances_tab.hpp"
#include "app/enter_key.hpp"
#include "app/window_fit.hpp"
#include "app/window_keys.hpp"
#include "record/date_entry.hpp"
#include "record/record_dates.hpp"
#include "record/record_guide.hpp"
#include "record/record_store.hpp"
#include "record/report_statistics.hpp"
#include "record/report_tables.hpp"
#include "record/results.hpp"

namespace placewise {
namespace {

QString qText(const std::string& utf8) { return QString::fromStdString(utf8); }

QBrush greyedText() { return QApplication::palette().brush(QPalette::Disabled, QPalette::Text); }

QString tooFewNote() {
  return QStringLiteral("Greyed: %1; %2 races with results are needed.")
      .arg(QLatin1String(kTooFewRaces))
      .arg(kRacesToJudge);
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
    const bool filtered = options.filter.from || options.filter.to || options.filter.meeting;
    read.racesInRecord = static_cast<int>(read.lines.size());
    if (read.lines.empty() && filtered)
      read.racesInRecord = static_cast<int>(read.allLines ? read.allLines->size() : store.raceLines({}).size());
  } catch (const std::exception& error) {
    read.error = error.what();
  }
  return read;
}

// `box` offers `all`, then `names`; the name chosen stays chosen while it
// is offered.
void offerChoices(QComboBox* box, const QString& all, const std::set<std::string>& names) {
  const QString chosen = box->currentIndex() > 0 ? box->currentText() : QString();
  box->clear();
  box->addItem(all);
  for (const std::string& name : names) box->addItem(QString::fromStdString(name));
  box->setCurrentIndex(std::max(0, box->findText(chosen)));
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
  refresh();
  fitWindow(this, QSize(1100, 780));
  shareRoom();
}

// The tables get room for a dozen rows and more, or three fifths of a short
// window.
void RecordWindow::shareRoom() {
  layout()->activate();
  const int row = tblRaces->verticalHeader()->defaultSectionSize();
  const int tables = std::min(15 * row + tabRecord->tabBar()->sizeHint().height() + cmbTrack->sizeHint().height() + 24,
                              splRecord->height() * 3 / 5);
  splRecord->setSizes({std::max(splRecord->height() - tables, 1), tables});
  shareSummaryWidth();
}

// The summary as much width as its lines need, at most two fifths, the two
// charts the rest. Its text comes with the record's read, after the window
// is built: it is shared again then, unless the splitter was moved or
// restored since.
void RecordWindow::shareSummaryWidth() {
  const int summary = std::min(lblSummary->sizeHint().width() + 24, splReport->width() * 2 / 5);
  const int chart = std::max((splReport->width() - summary) / 2, 1);
  splReport->setSizes({summary, chart, chart});
  sharedSummaryWidth_ = splReport->sizes().front();
}

void RecordWindow::createControls() {
  // The filters come first in the window's focus chain, so that Tab from
  // the last button wraps round to them.
  QWidget* filters = createFilters();
  races_ = new RecordRacesModel(this);
  shownRaces_ = new RecordRacesFilter(races_, this);
  groups_ = new RecordGroupsModel(this);
  tabRecord = new QTabWidget;
  tabRecord->setObjectName(QStringLiteral("tabRecord"));
  // Its tab bar takes the focus in its place, once in the Tab order: the
  // tab widget is no longer the bar's focus proxy, through which Tab would
  // reach the bar a second time.
  tabRecord->setFocusPolicy(Qt::NoFocus);
  tabRecord->setFocusProxy(nullptr);
  tabRecord->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)->setFocusPolicy(Qt::TabFocus);
  tabRecord->addTab(createRacesPage(), QStringLiteral("Races"));
  tblBreakdown = new QTableView;
  tblBreakdown->setObjectName(QStringLiteral("tblBreakdown"));
  auto* sortedGroups = new FiguresSorter(this);
  sortedGroups->setSourceModel(groups_);
  tblBreakdown->setModel(sortedGroups);
  // In the record's order (tip rank, track, distance, field size) until a header is clicked.
  tblBreakdown->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  setUpTable(tblBreakdown);
  tblBreakdown->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tabRecord->addTab(tblBreakdown, QStringLiteral("Breakdowns"));
  // The chances scroll when the room is short, so they never make the
  // window taller than a small screen.
  auto* chancesPage = new QScrollArea;
  chancesPage->setObjectName(QStringLiteral("scrChances"));
  chancesPage->setWidget(chances_ = new ChancesTab(file_));
  chancesPage->setWidgetResizable(true);
  chancesPage->setFrameShape(QFrame::NoFrame);
  chancesPage->setFocusPolicy(Qt::NoFocus);
  describeControl(chancesPage, QStringLiteral("Chances"),
                  QStringLiteral("How the runners' chances did on races the fit never saw, and the fit in use"));
  tabRecord->addTab(chancesPage, QStringLiteral("Chances"));

  splRecord = new QSplitter(Qt::Vertical);
  splRecord->setObjectName(QStringLiteral("splRecord"));
  splRecord->addWidget(createReportArea());
  splRecord->addWidget(tabRecord);
  splRecord->setChildrenCollapsible(false);
  splRecord->setStretchFactor(0, 2);
  splRecord->setStretchFactor(1, 3);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(filters);
  layout->addWidget(splRecord, 1);
  layout->addLayout(createActions());
  setUpKeyboard();
  describeControls();
}

// The period, the meeting and the place terms the report is made for.
QWidget* RecordWindow::createFilters() {
  txtFrom = new QLineEdit;
  txtFrom->setObjectName(QStringLiteral("txtFrom"));
  txtTo = new QLineEdit;
  txtTo->setObjectName(QStringLiteral("txtTo"));
  for (QLineEdit* edit : {txtFrom, txtTo}) {
    edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) * 3 / 2);
    connect(edit, &QLineEdit::editingFinished, this, &RecordWindow::refresh);
  }
  cmbMeeting = new QComboBox;
  cmbMeeting->setObjectName(QStringLiteral("cmbMeeting"));
  cmbMeeting->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbMeeting->setMinimumContentsLength(12);
  chkFourPlaces = new QCheckBox(QStringLiteral("Four places for 16 or more starters"));
  chkFourPlaces->setObjectName(QStringLiteral("chkFourPlaces"));
  connect(cmbMeeting, &QComboBox::activated, this, &RecordWindow::refresh);
  connect(chkFourPlaces, &QCheckBox::toggled, this, &RecordWindow::refresh);
  auto* filters = new QWidget;
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(0, 0, 0, 0);
  const auto caption = [row](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    row->addWidget(label);
    row->addWidget(buddy);
  };
  caption(QStringLiteral("&From"), txtFrom);
  caption(QStringLiteral("t&o"), txtTo);
  caption(QStringLiteral("&Meeting"), cmbMeeting);
  row->setStretchFactor(cmbMeeting, 1);
  row->addWidget(chkFourPlaces);
  return filters;
}

// The summary beside the two charts; what to do next above the summary
// when the record holds too little to judge by.
QWidget* RecordWindow::createReportArea() {
  lblNextStep = new QLabel;
  lblNextStep->setObjectName(QStringLiteral("lblNextStep"));
  lblNextStep->setTextFormat(Qt::PlainText);
  lblNextStep->setWordWrap(true);
  lblNextStep->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
  lblNextStep->hide();
  lblSummary = new QLabel;
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setTextFormat(Qt::PlainText);
  lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSummary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* summary = new QWidget;
  auto* column = new QVBoxLayout(summary);
  column->addWidget(lblNextStep);
  column->addWidget(lblSummary);
  column->addStretch(1);
  summaryArea_ = new QScrollArea;
  summaryArea_->setObjectName(QStringLiteral("scrSummary"));
  summaryArea_->setWidget(summary);
  summaryArea_->setWidgetResizable(true);
  summaryArea_->setFrameShape(QFrame::NoFrame);
  summaryArea_->setMinimumWidth(fontMetrics().averageCharWidth() * 22);

  chtProfit = new RecordChart;
  chtProfit->setObjectName(QStringLiteral("chtProfit"));
  chtStrikeRate = new RecordChart;
  chtStrikeRate->setObjectName(QStringLiteral("chtStrikeRate"));
  splReport = new QSplitter(Qt::Horizontal);
  splReport->setObjectName(QStringLiteral("splReport"));
  splReport->setChildrenCollapsible(false);
  for (QWidget* part : std::initializer_list<QWidget*>{summaryArea_, chtProfit, chtStrikeRate})
    splReport->addWidget(part);
  splReport->setStretchFactor(0, 2);
  splReport->setStretchFactor(1, 3);
  splReport->setStretchFactor(2, 3);
  return splReport;
}

// The table of races under the filters that choose its rows and columns.
QWidget* RecordWindow::createRacesPage() {
  cmbTrack = new QComboBox;
  cmbTrack->setObjectName(QStringLiteral("cmbTrack"));
  cmbTrack->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbTrack->setMinimumContentsLength(12);
  cmbTipRank = new QComboBox;
  cmbTipRank->setObjectName(QStringLiteral("cmbTipRank"));
  cmbTipRank->addItems({QStringLiteral("All three tips"), QStringLiteral("1st tip"), QStringLiteral("2nd tip"),
                        QStringLiteral("3rd tip")});
  cmbOutcome = new QComboBox;
  cmbOutcome->setObjectName(QStringLiteral("cmbOutcome"));
  cmbOutcome->addItems({QStringLiteral("Any result"), QStringLiteral("Placed"), QStringLiteral("Not placed"),
                        QStringLiteral("No result yet")});
  lblShown = new QLabel;
  lblShown->setObjectName(QStringLiteral("lblShown"));
  connect(cmbTrack, &QComboBox::activated, this, &RecordWindow::showTableFilters);
  connect(cmbTipRank, &QComboBox::activated, this, &RecordWindow::showTableFilters);
  connect(cmbOutcome, &QComboBox::activated, this, &RecordWindow::showTableFilters);

  tblRaces = new QTableView;
  tblRaces->setObjectName(QStringLiteral("tblRaces"));
  tblRaces->setModel(shownRaces_);
  setUpTable(tblRaces);
  tblRaces->setSortingEnabled(true);
  tblRaces->sortByColumn(RecordRacesModel::Date, Qt::AscendingOrder);
  // Wide enough for a usual cell and its header; a longer text is cut.
  const char* const usual[RecordRacesModel::ColumnCount] = {
      "8888-88-88", "Morphettvil", "88", "MORPHETTVI", "88 Southern Outl", "88 Southern Outl", "88 Southern Outl",
      "88 88 88 88", "", "", ""};
  for (int column = 0; column < RecordRacesModel::ColumnCount; ++column) {
    const QString header = races_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int text = std::max(tblRaces->fontMetrics().horizontalAdvance(QString::fromLatin1(usual[column])),
                              tblRaces->horizontalHeader()->fontMetrics().horizontalAdvance(header) + 12);
    tblRaces->setColumnWidth(column, text + 8);
  }
  connect(tblRaces, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { showRace(index.row()); });
  openRowOnEnter(tblRaces, [this](const QModelIndex& index) { showRace(index.row()); });

  auto* page = new QWidget;
  auto* filters = new QHBoxLayout;
  const auto caption = [filters](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    filters->addWidget(label);
    filters->addWidget(buddy);
  };
  caption(QStringLiteral("Trac&k"), cmbTrack);
  caption(QStringLiteral("T&ips"), cmbTipRank);
  filters->addWidget(cmbOutcome);
  filters->addWidget(lblShown, 1, Qt::AlignRight);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(4);
  layout->addLayout(filters);
  layout->addWidget(tblRaces, 1);
  return page;
}

// One text line a row, whole rows selected, cut texts whole in a tooltip,
// and Tab on to the next control.
void RecordWindow::setUpTable(QTableView* table) {
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->setItemDelegate(new CutTextTooltips(table));
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setStretchLastSection(true);
  table->horizontalHeader()->setSectionsClickable(true);
  table->setSortingEnabled(true);
  copyRowsOnCopyKey(table);
}

// Tab runs through the filters, the tables and the buttons in the order
// they are laid out; Return presses the focused button, Escape closes the
// window.
void RecordWindow::setUpKeyboard() {
  QWidget* chain[] = {txtFrom,    txtTo,        cmbMeeting,     chkFourPlaces,   summaryArea_,
                      tabRecord->findChild<QTabBar*>(), cmbTrack, cmbTipRank, cmbOutcome, tblRaces,
                      tblBreakdown, chances_->btnFitChances, chances_->tblCalibration, btnImport,
                      btnEnterResult, btnFetchResults, btnCancel, btnExportCsv, btnExportReport};
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
  clickButtonsOnEnter(this);
  // Escape stops a fetch under way, and otherwise closes the window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (btnCancel->isVisible()) btnCancel->click();
    else close();
  });
}

void RecordWindow::describeControls() {
  const auto describe = [](QWidget* control, const char* name, const char* description) {
    describeControl(control, QString::fromUtf8(name), QString::fromUtf8(description));
  };
  describe(txtFrom, "From", "The first race day reported, YYYY-MM-DD; empty for the first race recorded");
  describe(txtTo, "To", "The last race day reported, YYYY-MM-DD; empty for the last race recorded");
  describe(cmbMeeting, "Meeting", "The meeting reported, or all meetings");
  describe(chkFourPlaces, "Four places for 16 or more starters", "Pays four places in fields of 16 or more");
  describe(lblNextStep, "What to do next", "What the record needs before its figures say much");
  describe(summaryArea_, "Summary", "The summary of the report; the arrow keys scroll it");
  describe(lblSummary, "Summary", "How often the tips placed and won, against chance, and the level-stake profit");
  describe(chtProfit, "Cumulative each-way profit chart", "The level-stake each-way profit after each race with dividends");
  describe(chtStrikeRate, "Place strike rate chart",
           "The place strike rate of the three tips over the last races, beside what chance alone gives");
  describe(tabRecord, "Tables", "The table of races, the breakdowns and the chances");
  describe(cmbTrack, "Track", "Shows the races of one track, or of every track");
  describe(cmbTipRank, "Tips", "Shows the three tips, or one tip rank's tip and whether it placed");
  describe(cmbOutcome, "Result", "Shows the races whose chosen tips placed, did not place, or have no result yet");
  describe(lblShown, "Races shown", "How many of the period's races the table shows");
  describe(tblRaces, "Races",
           "The races of the period with their tips, finish and whether each tip placed; Enter or a double-click "
           "shows a race, Ctrl+C copies the selected rows");
  describe(tblBreakdown, "Breakdowns", "The figures by tip rank, track, distance and field size; Ctrl+C copies the selected rows");
  describe(btnImport, "Import results", "Reads results from a CSV file: date, meeting, race, placings, starters, dividends");
  describe(btnEnterResult, "Enter result", "Types the result of the race selected in the table");
  describe(btnFetchResults, "Fetch results", "Fetches from the service the results of the period's races that have none");
  describe(btnExportCsv, "Export CSV", "Saves the races the table shows as a CSV file");
  describe(btnExportReport, "Export report", "Saves the summary and the charts as a PNG picture, or a PDF with the breakdowns");
  describe(btnCancel, "Cancel", "Stops the fetch of results under way; the results kept so far stay");
  describe(pgbRecord, "Races fetched", "How many of the races without results the fetch has done");
  describe(lblNotice, "Notice", "The outcome of the last action");
}

int RecordWindow::raceRow(int tableRow) const {
  return shownRaces_->mapToSource(shownRaces_->index(tableRow, 0)).row();
}

std::vector<RaceLine> RecordWindow::shownRaces() const {
  std::vector<RaceLine> shown;
  for (int row = 0; row < shownRaces_->rowCount(); ++row)
    shown.push_back(races_->races()[static_cast<std::size_t>(raceRow(row))]);
  return shown;
}

// The tracks of the period's races; the one chosen stays chosen while it
// has races.
void RecordWindow::fillTracks(const std::vector<RaceLine>& races) {
  std::set<std::string> tracks;
  for (const RaceLine& race : races) tracks.insert(race.trackName);
  offerChoices(cmbTrack, QStringLiteral("All tracks"), tracks);
}

// The table's rows and columns as its filters choose: one tip rank shows
// that tip's name and placing alone.
void RecordWindow::showTableFilters() {
  shownRaces_->setTrack(cmbTrack->currentIndex() > 0 ? cmbTrack->currentText() : QString());
  shownRaces_->setTipRank(cmbTipRank->currentIndex());
  shownRaces_->setOutcome(static_cast<PlacedChoice>(cmbOutcome->currentIndex()));
  const int rank = shownRaces_->tipRank();
  for (int k = 0; k < 3; ++k) {
    const bool hidden = rank != 0 && rank != k + 1;
    tblRaces->setColumnHidden(RecordRacesModel::FirstTip + k, hidden);
    tblRaces->setColumnHidden(RecordRacesModel::FirstPlaced + k, hidden);
  }
  lblShown->setText(QStringLiteral("%1 of %2")
                        .arg(shownRaces_->rowCount())
                        .arg(QString::fromStdString(countOf(races_->rowCount(), "race", "races"))));
}

// With no result yet the summary's rates are all 0 of 0: the next step is
// said in their place.
void RecordWindow::showNextStep(int racesInRecord) {
  const std::string step = nextStep({racesInRecord, report_.racesTipped, report_.racesWithResults});
  lblNextStep->setText(QString::fromStdString(step));
  lblNextStep->setVisible(!step.empty());
  lblSummary->setVisible(report_.racesWithResults > 0);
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
  std::set<std::string> names;
  for (const RaceLine& race : all) names.insert(race.meetingName);
  offerChoices(cmbMeeting, QStringLiteral("All meetings"), names);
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
    lblNextStep->hide();
    lblSummary->show();
    lblSummary->setText(QString::fromStdString(read.error));
    showTableFilters();
    return;
  }
  report_ = std::move(read.report);
  if (cmbMeeting->count() == 0) fillMeetings(read.allLines ? *read.allLines : read.lines);
  fillTracks(read.lines);
  races_->setRaces(std::move(read.lines), read.options.terms);
  groups_->setReport(report_);
  showSummary();
  if (splReport->sizes().front() == sharedSummaryWidth_) shareSummaryWidth();
  showNextStep(read.racesInRecord);
  showCharts();
  showTableFilters();
  // What the read brought may have raised a pane's least size: the panes
  // are shared again within the room the window has.
  splRecord->refresh();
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
  const QString tooFew = report_.figures.tooFewToJudge() ? QString::fromLatin1(kTooFewRaces) : QString();
  RecordChart::Line eachWay{QStringLiteral("Each way"), {}}, win{QStringLiteral("Win"), {}},
      place{QStringLiteral("Place"), {}};
  for (const ProfitPoint& p : report_.cumulativeProfit) {
    eachWay.values.push_back(p.profit);
    win.values.push_back(p.winProfit);
    place.values.push_back(p.placeProfit);
  }
  RecordChart::Line placed{QStringLiteral("Tips, average"), {}}, chance{QStringLiteral("Chance"), {}};
  for (const RatePoint& p : report_.rollingPlaceRate) {
    placed.values.push_back(p.placeRate * 100.0);
    chance.values.push_back(p.chance * 100.0);
  }
  chtProfit->showFigures({QStringLiteral("Cumulative profit, level stakes"), QStringLiteral("Units"), 0.01,
                          {std::move(eachWay), std::move(win), std::move(place)},
                          QStringLiteral("No race with dividends yet"), tooFew});
  chtStrikeRate->showFigures({QStringLiteral("Place strike rate, last %1 races").arg(kRollingRaces),
                              QStringLiteral("Percent"), 0.1, {std::move(placed), std::move(chance)},
                              QStringLiteral("No race with a result yet"), tooFew});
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
