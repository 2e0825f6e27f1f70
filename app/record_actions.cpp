// The record window's actions: results imported from a CSV file, typed by
// hand or fetched from the service; a race's details; the table of races
// and the report written where the user chose. Each says its outcome in one
// plain line under the table; the record does the work.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <system_error>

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
#include "service/regular_file.hpp"
#include "service/transfer.hpp"

namespace placewise {
namespace {

constexpr int kPdfPictureScale = 2;  // the summary and charts drawn at twice their pixels in the PDF

QString sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return QString::fromStdString(text) + QLatin1Char('.');
}

// Fetches the results pages of the races in `filter` that have none and
// keeps what they give; the outcome in one line. Never throws: it runs on a
// thread of its own.
QString fetchOutcome(const std::filesystem::path& file, const ResultsService& service, const RecordFilter& filter,
                     const std::atomic<bool>& abandoned) {
  try {
    RecordStore store(file);
    InternetTransfer transfer;
    const auto pageOf = [&](const RaceWithoutResult& race) -> std::optional<Text> {
      if (abandoned) return std::nullopt;
      const std::string address = raceResultsAddress(service.baseUrl, service.resultsPath, race.meetingLink,
                                                     ascii(std::to_string(race.raceNo)));
      try {
        return fromAnsi(transfer.fetchBytes(address, &abandoned));
      } catch (const TransferError&) {
        return std::nullopt;
      }
    };
    return sentence(fetchSummaryLine(fetchResults(store, filter, pageOf)));
  } catch (const std::exception& error) {
    return QStringLiteral("No results fetched: ") + QString::fromStdString(error.what());
  } catch (...) {
    return QStringLiteral("No results fetched.");
  }
}

}  // namespace

RecordWindow::~RecordWindow() {
  fetchAbandoned_ = true;
  if (fetch_.joinable()) fetch_.join();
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
  lblNotice = new QLabel;
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  lblNotice->setTextFormat(Qt::PlainText);
  lblNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long notice wraps in the room the buttons leave; it never widens the window.
  lblNotice->setWordWrap(true);
  lblNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* actions = new QHBoxLayout;
  for (QPushButton* b : {btnImport, btnEnterResult, btnFetchResults}) actions->addWidget(b);
  actions->addWidget(lblNotice, 1);
  for (QPushButton* b : {btnExportCsv, btnExportReport}) actions->addWidget(b);
  return actions;
}

void RecordWindow::notice(const QString& text) {
  lblNotice->setText(text);
  lblNotice->setToolTip(text);
}

void RecordWindow::setBusy(bool busy) {
  for (QPushButton* b : {btnImport, btnEnterResult, btnFetchResults}) b->setEnabled(!busy);
  if (busy) setCursor(Qt::BusyCursor);
  else unsetCursor();
}

void RecordWindow::askImport() {
  const QString path = askOpenFileName(this, QStringLiteral("Import results"),
                                                    QStringLiteral("CSV files (*.csv);;All files (*)"));
  if (!path.isEmpty()) importResultsFile(path);
}

// Only a regular file is read, looked at through the descriptor it is read
// by: a pipe or a device swapped in would never end its read. It is read a
// piece at a time, as far as its first bad row.
void RecordWindow::importResultsFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  RegularFileStream csv(QFile::encodeName(path).constData(), kLargestResultsFile);
  const FileRead& opening = csv.opening();
  if (opening.refusal == FileRefusal::NotFound || opening.refusal == FileRefusal::NotRegularFile) {
    notice(QStringLiteral("Nothing imported: %1 is not a file.").arg(path));
    return;
  }
  if (opening.refusal == FileRefusal::Unreadable) {
    notice(QStringLiteral("Nothing imported: %1 cannot be read (%2).").arg(name, qt_error_string(opening.error)));
    return;
  }
  try {
    if (opening.refusal == FileRefusal::TooLarge) throw resultsFileTooLarge();
    const ImportSummary summary =
        RecordStore(file_).importResults([&csv](char* into, std::size_t room) { return csv.read(into, room); });
    notice(QStringLiteral("%1: ").arg(name) + sentence(importSummaryLine(summary)));
    refresh();
  } catch (const ResultsImportError& error) {
    notice(QStringLiteral("Nothing of %1 was imported: line %2: %3.")
               .arg(name)
               .arg(error.line())
               .arg(QString::fromStdString(error.reason())));
  } catch (const std::runtime_error& error) {
    notice(QStringLiteral("Nothing imported: ") + QString::fromStdString(error.what()));
  }
}

void RecordWindow::fetchResults() {
  if (isFetching()) return;
  if (service_.baseUrl.empty() || service_.resultsPath.empty()) {
    notice(QStringLiteral("No results fetched: the service publishes no results pages (ResultsPath is empty). "
                          "Import them from a CSV file or enter them by hand."));
    return;
  }
  setBusy(true);
  notice(QStringLiteral("Fetching results\u2026"));
  fetchAbandoned_ = false;
  try {
    fetch_ = std::thread([this, filter = chosenOptions().filter] {
      const QString outcome = fetchOutcome(file_, service_, filter, fetchAbandoned_);
      QMetaObject::invokeMethod(this, [this, outcome] { fetchDone(outcome); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error& error) {
    fetchDone(QStringLiteral("No results fetched: ") + QString::fromStdString(error.what()));
  }
}

void RecordWindow::fetchDone(const QString& outcome) {
  if (fetch_.joinable()) fetch_.join();
  setBusy(false);
  notice(outcome);
  refresh();
  emit fetchEnded();
}

std::optional<RecordedRace> RecordWindow::recordedRaceAt(int row) {
  if (row < 0 || row >= tblRaces->model()->rowCount()) {
    notice(QStringLiteral("Select a race in the table first."));
    return std::nullopt;
  }
  try {
    const long long id = races_->races()[static_cast<std::size_t>(raceRow(row))].id;
    std::optional<RecordedRace> race = RecordStore(file_, RecordAccess::Read).race(id);
    if (!race) notice(QStringLiteral("The race is no longer in the record."));
    return race;
  } catch (const RecordError& error) {
    notice(QString::fromStdString(error.what()));
    return std::nullopt;
  }
}

void RecordWindow::showRace(int row) {
  if (const std::optional<RecordedRace> race = recordedRaceAt(row)) (new RecordRaceDialog(*race, this))->show();
}

void RecordWindow::enterResult(int row) {
  const std::optional<RecordedRace> race = recordedRaceAt(row);
  if (!race) return;
  auto* dialog = new ResultEntryDialog(file_, *race, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QString title = QString::fromStdString(recordedRaceText(*race).title);
  connect(dialog, &QDialog::accepted, this, [this, title] {
    notice(QStringLiteral("Result kept for ") + title + QLatin1Char('.'));
    refresh();
  });
  dialog->open();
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
