// The record window's actions: results imported from a CSV file, typed by
// hand or fetched from the service; a race's details; the table of races
// and the report written where the user chose. Each says its outcome in one
// plain line under the table; the record does the work, off the window
// thread, and the window only shows that it is busy and what came back.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "app/file_dialogs.hpp"
#include "app/file_writes.hpp"
#include "app/record_dialogs.hpp"
#include "app/record_window.hpp"
#include "app/report_export.hpp"
#include "record/race_details.hpp"
#include "record/race_table.hpp"
#include "record/record_guide.hpp"
#include "record/results_csv.hpp"
#include "record/results_fetch.hpp"
#include "service/addresses.hpp"
#include "service/page_batch.hpp"
#include "service/regular_file.hpp"

namespace placewise {
namespace {

constexpr int kPdfPictureScale = 2;  // the summary and charts drawn at twice their pixels in the PDF
constexpr std::size_t kResultsJobs = 4;  // results pages loaded at once, as a sheet's race pages

QString sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return QString::fromStdString(text) + QLatin1Char('.');
}

// The outcome of a record action that may change the record, for the notice line.
struct Outcome {
  QString notice;
  bool changed = false;  // the record changed: the window reads it again
};

// Fetches the results pages of the races in `filter` that have none and
// keeps what they give; the outcome in one line. Never throws: it runs off
// the window thread.
QString fetchOutcome(const std::filesystem::path& file, const ResultsService& service, const RecordFilter& filter,
                     const FetchObserver& observer, std::stop_token stop) {
  try {
    RecordStore store(file);
    PageBatch pages({TransferLimits{}, kResultsJobs});
    const auto addressOf = [&service](const RaceWithoutResult& race) {
      return raceResultsAddress(service.baseUrl, service.resultsPath, race.meetingLink,
                                ascii(std::to_string(race.raceNo)));
    };
    const FetchSummary summary = fetchResults(store, filter, pages, addressOf, observer, std::move(stop));
    if (nothingAnswered(summary))
      return QStringLiteral("No results fetched: ") + QString::fromStdString(summary.stopReason) +
             QStringLiteral(" at ") + QString::fromStdString(addressForDisplay(service.baseUrl)) + QLatin1Char('.');
    return sentence(fetchSummaryLine(summary));
  } catch (const std::exception& error) {
    return QStringLiteral("No results fetched: ") + QString::fromStdString(error.what());
  }
}

// Only a regular file is read, looked at through the descriptor it is read
// by: a pipe or a device swapped in would never end its read. It is read a
// piece at a time as the import asks for it. Never throws.
Outcome importOutcome(const std::filesystem::path& file, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  try {
    RegularFileStream csv(QFile::encodeName(path).constData(), kLargestResultsFile);
    const FileRead& read = csv.opening();
    if (read.refusal == FileRefusal::NotFound || read.refusal == FileRefusal::NotRegularFile)
      return {QStringLiteral("Nothing imported: %1 is not a file.").arg(path)};
    if (read.refusal == FileRefusal::Unreadable)
      return {QStringLiteral("Nothing imported: %1 cannot be read (%2).").arg(name, qt_error_string(read.error))};
    if (read.refusal == FileRefusal::TooLarge) throw resultsFileTooLarge();
    const ImportSummary summary =
        RecordStore(file).importResults([&csv](char* into, std::size_t room) { return csv.read(into, room); });
    return {QStringLiteral("%1: ").arg(name) + sentence(importSummaryLine(summary)), true};
  } catch (const ResultsImportError& error) {
    return {QStringLiteral("Nothing of %1 was imported: line %2: %3.")
                .arg(name)
                .arg(error.line())
                .arg(QString::fromStdString(error.reason()))};
  } catch (const std::exception& error) {
    return {QStringLiteral("Nothing imported: ") + QString::fromStdString(error.what())};
  }
}

// A recorded race read off the window thread, or why it could not be.
struct RaceRead {
  std::optional<RecordedRace> race;
  QString problem;
};

RaceRead readRace(const std::filesystem::path& file, long long id) {
  try {
    std::optional<RecordedRace> race = RecordStore(file, RecordAccess::Read).race(id);
    if (!race) return {std::nullopt, QStringLiteral("The race is no longer in the record.")};
    return {std::move(race), {}};
  } catch (const std::exception& error) {
    return {std::nullopt, QString::fromStdString(error.what())};
  }
}

}  // namespace

// The filters are cut off first: the window's closing, later in its
// destruction, takes the focus from a box, whose editingFinished would
// otherwise read the record for a window whose members are gone.
RecordWindow::~RecordWindow() {
  for (QWidget* filter : std::initializer_list<QWidget*>{txtFrom, txtTo, cmbMeeting, chkFourPlaces})
    disconnect(filter, nullptr, this, nullptr);
  fetchStop_.request_stop();
}

QLayout* RecordWindow::createActions() {
  const auto button = [this](const char* name, const QString& text, const QString& tip, auto action) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  btnImport = button("btnImport", QStringLiteral("Import results\u2026"),
                     QStringLiteral("Results from a CSV file: date, meeting, race, placings, starters, dividends"),
                     &RecordWindow::askImport);
  btnEnterResult = button("btnEnterResult", QStringLiteral("Enter result\u2026"),
                          QStringLiteral("Type the placings of the race selected in the table"),
                          [this] { enterResult(tblRaces->currentIndex().row()); });
  btnFetchResults = button("btnFetchResults", QStringLiteral("Fetch results"),
                           QStringLiteral("Results of the period's races that have none, from the service"),
                           &RecordWindow::fetchResults);
  btnExportCsv = button("btnExportCsv", QStringLiteral("Export CSV\u2026"),
                        QStringLiteral("The table of races as a CSV file"), &RecordWindow::askExportCsv);
  btnExportReport = button("btnExportReport", QStringLiteral("Export report\u2026"),
                           QStringLiteral("The summary and the charts as a PNG picture, or a PDF with the breakdowns"),
                           &RecordWindow::askExportReport);
  btnCancel = button("btnCancel", QStringLiteral("Cancel"), QStringLiteral("Stop fetching results (Escape)"),
                     &RecordWindow::cancelFetch);
  btnCancel->hide();
  pgbRecord = new QProgressBar;
  pgbRecord->setObjectName(QStringLiteral("pgbRecord"));
  pgbRecord->setFormat(QStringLiteral("%v of %m"));
  pgbRecord->setMaximumWidth(pgbRecord->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000")) * 2);
  // The bar keeps its place while hidden, so the line does not move each
  // time an action begins and ends.
  QSizePolicy keepPlace = pgbRecord->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  pgbRecord->setSizePolicy(keepPlace);
  pgbRecord->hide();
  lblNotice = new QLabel;
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  lblNotice->setTextFormat(Qt::PlainText);
  lblNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long notice wraps in the room the buttons leave; it never widens the window.
  lblNotice->setWordWrap(true);
  lblNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* actions = new QHBoxLayout;
  for (QPushButton* b : {btnImport, btnEnterResult, btnFetchResults}) actions->addWidget(b);
  actions->addWidget(pgbRecord);
  actions->addWidget(btnCancel);
  actions->addWidget(lblNotice, 1);
  for (QPushButton* b : {btnExportCsv, btnExportReport}) actions->addWidget(b);
  return actions;
}

void RecordWindow::notice(const QString& text) {
  lblNotice->setText(text);
  lblNotice->setToolTip(text);
}

// While a record action runs: the busy pointer and the progress bar, a
// fetch's count of races on it; while a fetch or an import runs, the
// buttons that change the record wait, and a fetch can be cancelled.
void RecordWindow::showBusy() {
  const bool writing = writes_ > 0 || fetching_;
  for (QPushButton* b : {btnImport, btnEnterResult, btnFetchResults}) b->setEnabled(!writing);
  btnCancel->setVisible(fetching_);
  pgbRecord->setVisible(isBusy());
  if (!fetching_) pgbRecord->setRange(0, 0);
  if (isBusy()) setCursor(Qt::BusyCursor);
  else unsetCursor();
}

void RecordWindow::askImport() {
  const QString path =
      askOpenFileName(this, QStringLiteral("Import results"), QStringLiteral("CSV files (*.csv);;All files (*)"));
  if (!path.isEmpty()) importResultsFile(path);
}

void RecordWindow::importResultsFile(const QString& path) {
  notice(QStringLiteral("Importing %1\u2026").arg(QFileInfo(path).fileName()));
  runRecordTask(
      writes_, [file = file_, path] { return importOutcome(file, path); },
      [this](const Outcome& outcome) {
        notice(outcome.notice);
        if (outcome.changed) refresh();
      });
}

void RecordWindow::fetchResults() {
  if (fetching_) return;
  if (service_.baseUrl.empty() || service_.resultsPath.empty()) {
    notice(QStringLiteral("No results fetched: the service publishes no results pages (ResultsPath is empty). "
                          "Import them from a CSV file or enter them by hand."));
    return;
  }
  if (!checkPeriod()) return;
  const std::uint64_t number = ++fetchNumber_;
  fetchStop_ = std::stop_source();
  fetching_ = true;
  showBusy();
  notice(QStringLiteral("Fetching results\u2026"));
  // The count is handed over through `latest`, with one call back waiting
  // at most: races that end faster than the window draws (a cancel ends
  // thousands at once) never queue a call each.
  struct Latest {
    std::atomic<int> done{0}, total{0};
    std::atomic<bool> waiting{false};
  };
  const auto latest = std::make_shared<Latest>();
  const QPointer<QObject> alive(this);
  FetchObserver observer;
  observer.progress = [this, alive, number, latest](int done, int total) {
    latest->done = done;
    latest->total = total;
    if (latest->waiting.exchange(true)) return;
    callBack(alive, [this, number, latest] {
      latest->waiting = false;
      if (number == fetchNumber_ && fetching_) showFetchProgress(latest->done, latest->total);
    });
  };
  runThenCallback(
      this,
      [file = file_, service = service_, filter = chosenOptions().filter, observer, stop = fetchStop_.get_token()] {
        return fetchOutcome(file, service, filter, observer, stop);
      },
      [this, number](const QString& outcome) { fetchDone(number, outcome); });
}

void RecordWindow::showFetchProgress(int done, int total) {
  pgbRecord->setRange(0, total);
  pgbRecord->setValue(done);
}

// The busy state is left at once; the fetch stops its transfers and keeps
// nothing more, and its counts follow when its work has ended.
void RecordWindow::cancelFetch() {
  if (!fetching_) return;
  fetchStop_.request_stop();
  fetching_ = false;
  showBusy();
  notice(QStringLiteral("Fetch cancelled: the results kept so far stay."));
}

// A fetch that a later one has followed only has the record read again.
void RecordWindow::fetchDone(std::uint64_t fetch, const QString& outcome) {
  refresh();
  if (fetch != fetchNumber_) return;
  fetching_ = false;
  showBusy();
  notice(outcome);
  emit fetchEnded();
}

void RecordWindow::withRecordedRace(int row, std::function<void(const RecordedRace&)> then) {
  if (row < 0 || row >= tblRaces->model()->rowCount()) {
    notice(QStringLiteral("Select a race in the table first."));
    return;
  }
  runRecordTask(
      reads_,
      [file = file_, id = races_->races()[static_cast<std::size_t>(raceRow(row))].id] { return readRace(file, id); },
      [this, then = std::move(then)](const RaceRead& read) {
        if (read.race) then(*read.race);
        else notice(read.problem);
      });
}

void RecordWindow::showRace(int row) {
  withRecordedRace(row, [this](const RecordedRace& race) { (new RecordRaceDialog(race, this))->show(); });
}

void RecordWindow::enterResult(int row) {
  withRecordedRace(row, [this](const RecordedRace& race) {
    auto* dialog = new ResultEntryDialog(file_, race, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QString::fromStdString(recordedRaceText(race).title);
    connect(dialog, &QDialog::accepted, this, [this, title] {
      notice(QStringLiteral("Result kept for ") + title + QLatin1Char('.'));
      refresh();
    });
    dialog->open();
  });
}

void RecordWindow::askExportCsv() {
  const QString path = askSaveFileName(this, QStringLiteral("Export CSV"), QStringLiteral("Record races.csv"),
                                                    QStringLiteral("CSV files (*.csv);;All files (*)"));
  if (!path.isEmpty()) exportCsvTo(path);
}

void RecordWindow::exportCsvTo(const QString& path) {
  const std::vector<RaceLine> shown = shownRaces();
  const QString failure = writeWholeFile(path, racesCsv(shown, races_->terms()));
  if (failure.isEmpty())
    notice(QStringLiteral("%1 saved as %2.").arg(QString::fromStdString(countOf(static_cast<long long>(shown.size()), "race", "races")), path));
  else notice(QStringLiteral("The table could not be saved as %1: %2.").arg(path, failure));
}

void RecordWindow::askExportReport() {
  const QString path =
      askSaveFileName(this, QStringLiteral("Export report"), QStringLiteral("Record report.pdf"),
                                   QStringLiteral("PDF files (*.pdf);;PNG pictures (*.png)"));
  if (!path.isEmpty()) exportReportTo(path);
}

// The summary, whole, and the two charts as drawn on screen, side by side
// at `scale` times their pixels.
QImage RecordWindow::reportPicture(int scale) const {
  const QList<QWidget*> parts = {summaryArea_->widget(), chtProfit, chtStrikeRate};
  QSize size;
  for (const QWidget* part : parts) size = QSize(size.width() + part->width(), std::max(size.height(), part->height()));
  QImage picture(size * scale, QImage::Format_RGB32);
  picture.setDevicePixelRatio(scale);
  picture.fill(palette().color(QPalette::Window));
  QPainter painter(&picture);
  int x = 0;
  for (QWidget* part : parts) {
    part->render(&painter, QPoint(x, 0));
    x += part->width();
  }
  return picture;
}

// The title, the period, what the report was made of and when.
ReportHeading RecordWindow::reportHeading() const {
  const RecordFilter& filter = report_.options.filter;
  const QString meeting = filter.meeting ? QString::fromStdString(*filter.meeting) : QStringLiteral("all meetings");
  return {QStringLiteral("Placewise record"),
          {QStringLiteral("Period: %1 to %2")
               .arg(QString::fromStdString(filter.from.value_or("the first race")),
                    QString::fromStdString(filter.to.value_or("the last"))),
           QStringLiteral("Meeting: %1; tips as first shown; place terms: %2")
               .arg(meeting, QString::fromStdString(report_.termsText)),
           QStringLiteral("Made %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))}};
}

void RecordWindow::exportReportTo(const QString& path) {
  const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
  const QByteArray bytes = pdf ? reportPdf(reportPicture(kPdfPictureScale), reportHeading(), *tblBreakdown->model())
                               : reportPng(reportPicture(1), reportHeading());
  const QString failure = writeWholeFile(path, bytes.toStdString());
  if (failure.isEmpty()) notice(QStringLiteral("The report saved as %1.").arg(path));
  else notice(QStringLiteral("The report could not be saved as %1: %2.").arg(path, failure));
}

}  // namespace placewise
