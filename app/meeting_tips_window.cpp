// The loader calls back on its own threads; every call is handed to this
// window's thread as a queued call, so the window's state only changes
// there. The loader goes before the window's own parts: its destructor
// waits for its threads, and no queued call outlives the window.
#include "app/meeting_tips_window.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/artwork.hpp"
#include "app/child_connections.hpp"
#include "app/enter_key.hpp"
#include "app/file_dialogs.hpp"
#include "app/file_writes.hpp"
#include "app/window_fit.hpp"
#include "app/sheet_print.hpp"
#include "app/window_keys.hpp"
#include "record/record_writer.hpp"
#include "record/shown_race.hpp"

namespace placewise {
namespace {

// Turns a text view into a QString after passing it through trimSpacesView; every cell, header and
// title this window shows goes through it.
QString qText(TextView text) { return QString::fromStdU16String(Text(trimSpacesView(text))); }

// True for the odd columns from 5 on: 5, 7 and 9 pass, while 4 and 6 do not. headerData gives only
// these the rating explanation as their tooltip.
bool isWinColumn(int column) { return column >= 5 && column % 2 == 1; }

// The first column a race's reason may span. showSelectedRace reads this column's cell as a status
// message for races that are not done.
constexpr int kFirstTipColumn = 4;

// The sheet is taken by value. An empty sheet gets one default meeting and any extra meetings are
// dropped, so the window's many front() calls always have exactly one meeting to reach.
MeetingSheet withOneMeeting(MeetingSheet sheet) {
  if (sheet.meetings.empty()) sheet.meetings.emplace_back();
  sheet.meetings.resize(1);
  return sheet;
}

}  // namespace

// Holds the window's race vector by reference, so rows read the window's current races without
// copying. The window must call raceChanged after it writes a race, or views keep the old cells.
SheetRacesModel::SheetRacesModel(std::vector<SheetRace>& races, QObject* parent)
    : QAbstractTableModel(parent), races_(races) {}

// Covers every column of the row, from 0 to kSheetColumns - 1, so each cell of a changed race is
// redrawn.
void SheetRacesModel::raceChanged(int row) { emit dataChanged(index(row, 0), index(row, kSheetColumns - 1)); }

// A row shows a reason when its cell just after the first tip column (column 5) comes out empty
// from sheetRowCells.
bool SheetRacesModel::showsReason(int row) const {
  return sheetRowCells(races_[static_cast<std::size_t>(row)])[kFirstTipColumn + 1].empty();
}

// A flat table: only the invalid root index has rows.
int SheetRacesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(races_.size());
}

int SheetRacesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kSheetColumns);
}

// Reason styling applies only from the first tip column on, so the race's listing cells keep their
// normal look. A Done race that still shows a reason is drawn in red. A race not yet Done is drawn
// in the disabled text colour, with race.error as the tooltip.
QVariant SheetRacesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SheetRace& race = races_[static_cast<std::size_t>(index.row())];
  const bool reason = showsReason(index.row()) && index.column() >= kFirstTipColumn;
  switch (role) {
    case Qt::DisplayRole: return qText(sheetRowCells(race)[static_cast<std::size_t>(index.column())]);
    case Qt::ToolTipRole:
      if (reason) return QString::fromStdString(race.error);
      return {};
    case Qt::ForegroundRole:
      if (reason && race.state == SheetRaceState::Done) return QBrush(QColor(0xB0, 0x20, 0x20));
      if (reason) return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    default: return {};
  }
}

// Only horizontal headers within the column range get text; row headers and other roles get an
// empty QVariant.
QVariant SheetRacesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kSheetColumns)) return {};
  if (role == Qt::DisplayRole) return qText(sheetColumnHeaders()[static_cast<std::size_t>(section)]);
  if (role == Qt::ToolTipRole && isWinColumn(section)) return ratingExplanationText();
  return {};
}

// races_ is bound to the single meeting's races only after withOneMeeting has run, so front()
// exists at that point.
MeetingTipsWindow::MeetingTipsWindow(MeetingSheet sheet, SheetLoadOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window),
      sheet_(withOneMeeting(std::move(sheet))),
      races_(sheet_.meetings.front().races),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("frmMeetingTips"));
  setAttribute(Qt::WA_DeleteOnClose);
  const SheetMeeting& meeting = sheet_.meetings.front();
  setWindowTitle(QStringLiteral("Meeting Tips: %1, %2").arg(qText(meeting.name), qText(sheet_.date)));
  setWindowIcon(programIcon());
  createControls();
  // Before any load, the bar reads zero done and the breakdown shows its "Select a race" message,
  // because no row is current yet.
  showProgress(0, false);
  showSelectedRace();
  // Wide enough for the breakdown's every column, the chances included,
  // where the screen has the room.
  fitWindow(this, QSize(1240, 680));
}

// Connections are cut before the loader is reset. The reset, done here explicitly, ends the loader
// while the table, model and breakdown still exist.
MeetingTipsWindow::~MeetingTipsWindow() {
  cutChildConnections(this);
  loader_.reset();
}

void MeetingTipsWindow::createControls() {
  const SheetMeeting& meeting = sheet_.meetings.front();
  lblMeeting = new QLabel(QStringLiteral("%1 (%2), %3").arg(qText(meeting.name), qText(meeting.link), qText(sheet_.date)),
                          this);
  lblMeeting->setObjectName(QStringLiteral("lblMeeting"));
  // Plain text, so a meeting name or date is never read as rich text.
  lblMeeting->setTextFormat(Qt::PlainText);
  QFont title = lblMeeting->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.25);
  lblMeeting->setFont(title);

  model_ = new SheetRacesModel(races_, this);
  tblRaces = new QTableView(this);
  tblRaces->setObjectName(QStringLiteral("tblRaces"));
  tblRaces->setModel(model_);
  setUpRowTable(tblRaces);
  tblRaces->horizontalHeader()->setStretchLastSection(true);
  // Sets each row's span before loading starts, since the races may already show reasons.
  for (int row = 0; row < model_->rowCount(); ++row) fitSpan(row);
  // Every change of the current row, including the one chooseRace makes, refreshes the breakdown
  // below.
  connect(tblRaces->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showSelectedRace(); });

  breakdown = new RatingBreakdownView(this);
  breakdown->setObjectName(QStringLiteral("breakdown"));

  pgRaces = new QProgressBar(this);
  pgRaces->setObjectName(QStringLiteral("pgRaces"));
  // The bar counts races, from zero up to the number of races on the sheet.
  pgRaces->setRange(0, static_cast<int>(races_.size()));
  pgRaces->setTextVisible(true);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCopy = new QPushButton(QStringLiteral("Copy"), this);
  cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
  cmdSaveCsv = new QPushButton(QStringLiteral("Save CSV\u2026"), this);
  cmdSaveCsv->setObjectName(QStringLiteral("cmdSaveCsv"));
  cmdPrint = new QPushButton(QStringLiteral("Print / Save PDF\u2026"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
  connect(cmdCopy, &QPushButton::clicked, this, [this] { copySheet(); });
  connect(cmdSaveCsv, &QPushButton::clicked, this, [this] { saveCsv(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { printSheet(); });
  cmdRecord = new QPushButton(QStringLiteral("Record"), this);
  cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
  cmdRecord->setToolTip(QStringLiteral("How the tips have done: the record of every race shown"));
  // The click is forwarded as the window's own signal; the main window answers it by opening its
  // record window.
  connect(cmdRecord, &QPushButton::clicked, this, &MeetingTipsWindow::recordRequested);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splSheet"));
  splitter->addWidget(tblRaces);
  splitter->addWidget(breakdown);
  // Equal stretch gives the race table and the breakdown half the height each, and neither can be
  // collapsed away.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pgRaces, 1);
  bottom->addWidget(cmdCancel);
  bottom->addSpacing(24);
  bottom->addWidget(cmdCopy);
  bottom->addWidget(cmdSaveCsv);
  bottom->addWidget(cmdPrint);
  bottom->addWidget(cmdRecord);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMeeting);
  layout->addWidget(splitter, 1);
  layout->addLayout(bottom);
  setUpKeyboard();
  describeControls();
}

// Tab runs from the races through the breakdown and its value calculator
// to the buttons, in the order they are laid out; Return presses the
// focused button and Escape closes the window, which cancels the loads
// still running.
void MeetingTipsWindow::setUpKeyboard() {
  ValueCalculator* value = breakdown->valueCalculator;
  QWidget* chain[] = {tblRaces,           breakdown->tblBreakdown, value->txtWinPrice, value->txtPlacePrice,
                      value->cmbFraction, cmdCancel,               cmdCopy,            cmdSaveCsv,
                      cmdPrint,           cmdRecord};
  // Links each widget to the next: ten widgets give nine tab steps.
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
  clickButtonsOnEnter(this);
  closeOnEscape(this);
}

void MeetingTipsWindow::describeControls() {
  describeControl(lblMeeting, QStringLiteral("Meeting"), QStringLiteral("The meeting, its link code and its date"));
  describeControl(tblRaces, QStringLiteral("Races"),
                  QStringLiteral("Every race of the meeting with its three tips and their Win figures, or why it has "
                                 "none; the selected race's breakdown is shown below; Ctrl+C copies the selected row"));
  describeControl(pgRaces, QStringLiteral("Races loaded"), QStringLiteral("How many of the meeting's races are done"));
  describeControl(cmdCancel, cmdCancel->text(), QStringLiteral("Stops loading the races not done yet"));
  describeControl(cmdCopy, cmdCopy->text(), QStringLiteral("Copies every race's tips to the clipboard, tab-separated"));
  describeControl(cmdSaveCsv, QStringLiteral("Save CSV"),
                  QStringLiteral("Saves every runner of the meeting with its rating and tip as a CSV file"));
  describeControl(cmdPrint, QStringLiteral("Print or save PDF"),
                  QStringLiteral("Prints the meeting's tips on one page, or saves them as a PDF"));
  describeControl(cmdRecord, cmdRecord->text(), cmdRecord->toolTip());
}

// A second call does nothing once a loader exists, so a window loads only once. The loader gets
// copies of the listings, and each callback copies its race into a queued call on this window's
// thread.
void MeetingTipsWindow::start() {
  if (loader_) return;
  std::vector<RaceListing> listings;
  for (const SheetRace& race : races_) listings.push_back(race.listing);
  loader_ = std::make_unique<MeetingSheetLoader>(options_);
  loading_ = true;
  cmdCancel->setEnabled(true);
  SheetLoadCallbacks callbacks;
  callbacks.raceUpdated = [this](std::size_t index, const SheetRace& race, std::size_t done, std::size_t total) {
    QMetaObject::invokeMethod(this, [this, index, race, done, total] { raceUpdated(index, race, done, total); },
                              Qt::QueuedConnection);
  };
  callbacks.finished = [this](bool cancelled) {
    QMetaObject::invokeMethod(this, [this, cancelled] { loadEnded(cancelled); }, Qt::QueuedConnection);
  };
  loader_->start(std::move(listings), std::move(callbacks));
}

// The button is disabled at once. The loader's finished callback later reaches loadEnded, which
// sets the final state.
void MeetingTipsWindow::cancel() {
  if (loader_) loader_->cancel();
  cmdCancel->setEnabled(false);
}

// Rows out of range are ignored. Setting the current index fires currentRowChanged, which shows
// that race's breakdown.
void MeetingTipsWindow::chooseRace(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QModelIndex race = model_->index(row, 0);
  tblRaces->setCurrentIndex(race);
  tblRaces->scrollTo(race);
}

// Matches only when the count is the same and each race, in order, has equal link, race number,
// time, track name and length.
bool MeetingTipsWindow::shows(const std::vector<RaceListing>& races) const {
  if (races.size() != races_.size()) return false;
  for (std::size_t i = 0; i < races.size(); ++i) {
    const RaceListing& a = races[i];
    const RaceListing& b = races_[i].listing;
    if (a.link != b.link || a.raceNo != b.raceNo || a.time != b.time || a.trackName != b.trackName ||
        a.length != b.length)
      return false;
  }
  return true;
}

void MeetingTipsWindow::recordShown(const SheetRace& race) const {
  // Records only when a writer is set and the race is Done with exactly three tips.
  if (!recordWriter_ || race.state != SheetRaceState::Done || race.report.tips.size() != 3) return;
  const SheetMeeting& meeting = sheet_.meetings.front();
  recordWriter_->record(shownRaceOf({sheet_.date, meeting.link, meeting.name}, race.listing, race, secondsNow()));
}

void MeetingTipsWindow::raceUpdated(std::size_t index, const SheetRace& race, std::size_t done, std::size_t) {
  // An index outside the sheet is dropped, so a stray callback can never write past races_.
  if (index >= races_.size()) return;
  races_[index] = race;
  recordShown(races_[index]);
  model_->raceChanged(static_cast<int>(index));
  fitSpan(static_cast<int>(index));
  showProgress(done, false);
  // The breakdown is redrawn only when the updated race is the selected one.
  if (tblRaces->currentIndex().row() == static_cast<int>(index)) showSelectedRace();
}

// The loader has run its last callback; its threads end at once.
void MeetingTipsWindow::loadEnded(bool cancelled) {
  // The final races replace every copy delivered by earlier queued updates, so every row is
  // repainted and its span refitted.
  loader_->wait();
  races_ = loader_->races();
  for (int row = 0; row < model_->rowCount(); ++row) {
    model_->raceChanged(row);
    fitSpan(row);
  }
  loading_ = false;
  cancelled_ = cancelled;
  cmdCancel->setEnabled(false);
  std::size_t done = 0;
  // Counts the Done races. After a cancel this can be fewer than the total, and the bar's text
  // gains ", cancelled".
  for (const SheetRace& race : races_) done += race.state == SheetRaceState::Done;
  showProgress(done, cancelled);
  showSelectedRace();
  emit loadFinished(cancelled);
}

// A race without tips gives its reason one cell across the tip columns.
void MeetingTipsWindow::fitSpan(int row) {
  // A reason row spans kSheetColumns - 4 cells from the first tip column. A row with tips goes
  // back to a span of 1, which undoes an earlier reason span. setSpan runs only when the span
  // really changes.
  const int columns = model_->showsReason(row) ? static_cast<int>(kSheetColumns) - kFirstTipColumn : 1;
  if (tblRaces->columnSpan(row, kFirstTipColumn) != columns) tblRaces->setSpan(row, kFirstTipColumn, 1, columns);
}

void MeetingTipsWindow::showProgress(std::size_t done, bool cancelled) {
  pgRaces->setValue(static_cast<int>(done));
  // The bar's value is the done count, and its text comes from sheetProgressText with the done and
  // total counts.
  QString text = QString::fromStdU16String(sheetProgressText(done, races_.size()));
  if (cancelled) text += QStringLiteral(", cancelled");
  pgRaces->setFormat(text);
}

QString MeetingTipsWindow::raceTitle(const SheetRace& race) const {
  const RaceListing& l = race.listing;
  // The same "Race, time, track, length" layout the main window uses for its own breakdown title.
  return QStringLiteral("Race %1   %2   %3   %4").arg(qText(l.raceNo), qText(l.time), qText(l.trackName), qText(l.length));
}

void MeetingTipsWindow::showSelectedRace() {
  const int row = tblRaces->currentIndex().row();
  // With no current row the index is -1, so the message asking for a selection is shown.
  if (row < 0 || row >= static_cast<int>(races_.size())) {
    breakdown->showMessage(QStringLiteral("Rating breakdown"),
                           QStringLiteral("Select a race to see every runner's rating and how it was made."));
    return;
  }
  const SheetRace& race = races_[static_cast<std::size_t>(row)];
  const Text status = sheetRowCells(race)[kFirstTipColumn];
  // For a race still loading or failed, the breakdown shows the status text from the first tip
  // column instead.
  if (race.state != SheetRaceState::Done) {
    breakdown->showMessage(raceTitle(race), qText(status));
    return;
  }
  // race.error is passed along as the note shown with a Done race's breakdown.
  breakdown->showRace(raceTitle(race), race.report, QString::fromStdString(race.error));
}

void MeetingTipsWindow::copySheet() {
  // Copies the whole sheet, not just the selected row.
  QGuiApplication::clipboard()->setText(QString::fromStdString(sheetText(sheet_)));
}

// A file name from the date and the meeting, with only letters, digits,
// hyphens and spaces.
QString MeetingTipsWindow::suggestedFileName(const QString& extension) const {
  QString name = QStringLiteral("Meeting tips %1 %2").arg(qText(sheet_.meetings.front().name), qText(sheet_.date));
  // For example, the meeting "Grand-Park!" with the date text "Day 2" becomes "Meeting tips
  // Grand-Park  Day 2", and simplified() then collapses the double space before the extension is
  // added.
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char(' ')) c = QLatin1Char(' ');
  return name.simplified() + extension;
}

void MeetingTipsWindow::saveCsv() {
  const QString path = askSaveFileName(this, QStringLiteral("Save CSV"), suggestedFileName(QStringLiteral(".csv")),
                                                    QStringLiteral("CSV files (*.csv);;All files (*)"));
  // An empty path means the dialog was cancelled; nothing is written.
  if (path.isEmpty()) return;
  // writeWholeFile returns an empty text on success, or otherwise the reason shown in the warning.
  const QString failure = writeWholeFile(path, sheetCsv(sheet_));
  if (!failure.isEmpty())
    QMessageBox::warning(this, QStringLiteral("Save CSV"),
                         QStringLiteral("The sheet could not be saved as %1: %2.").arg(path, failure));
}

void MeetingTipsWindow::printSheet() {
  // printer_ lives as long as the window, so the printer and file name chosen before are kept. A
  // PDF name is suggested only while none has been set yet.
  if (printer_.outputFileName().isEmpty() && printer_.outputFormat() == QPrinter::PdfFormat)
    printer_.setOutputFileName(suggestedFileName(QStringLiteral(".pdf")));
  printer_.setDocName(suggestedFileName({}));
  QPrintDialog dialog(&printer_, this);
  dialog.setWindowTitle(QStringLiteral("Print / Save PDF"));
  // A rejected dialog prints nothing and shows no warning.
  if (dialog.exec() != QDialog::Accepted) return;
  if (!printMeetingSheet(sheet_, printer_))
    QMessageBox::warning(this, QStringLiteral("Print / Save PDF"), QStringLiteral("The sheet could not be printed."));
}

}  // namespace placewise
