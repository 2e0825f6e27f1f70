// Recording from the window: the race view hands each race whose tips it
// shows to the record writer, which writes it on a thread of its own, so a
// slow disk or a record file that another program holds never delays the
// tips. A failure comes back to the window thread as one notice. Also the
// opening of the record window.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "app/frmParser.hpp"
#include "app/record_window.hpp"
#include "record/record_writer.hpp"
#include "record/shown_race.hpp"
#include "service/addresses.hpp"
#include "tips/race_report.hpp"

namespace placewise {

void frmParser::startRecording(const std::filesystem::path& file) {
  recordFile = file;
  QPointer<frmParser> window(this);
  recordWriter = std::make_shared<RecordWriter>(file, [window](const std::string& notice) {
    const QString text = QStringLiteral("Not recorded: ") + QString::fromStdString(notice);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [window, text] { if (window) window->showNotice(text); }, Qt::QueuedConnection);
  });
}

// One record window at a time; asking again brings it to the front, read anew.
void frmParser::showRecord() {
  if (recordFile.empty()) return;
  auto* window = qobject_cast<RecordWindow*>(recordWindow.data());
  if (window) {
    window->refresh();
  } else {
    window = new RecordWindow(recordFile, {serviceBaseUrl.toStdString(), resultsPath.toStdString()}, this);
    recordWindow = window;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void frmParser::recordRaceOnView(const RaceListing& listing, const std::string& address, Text pageText) {
  if (!recordWriter || lstResults->topLevelItemCount() == 0) return;
  SheetRace race;
  race.address = addressForDisplay(address);
  race.pageText = std::move(pageText);
  race.report.runners = runnerListRows();
  race.report.tips = computeTips(race.report.runners, race.report.breakdown);
  recordWriter->record(shownRaceOf(cmbDateRaces->currentText().toStdU16String(),
                                   cmbTrackName->currentText().toStdU16String(), listing, std::move(race),
                                   secondsNow()));
}

}  // namespace placewise
