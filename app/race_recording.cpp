// Recording from the window: a failure comes back from the writer's thread
// to the window thread as one notice.
#include "app/race_recording.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "record/record_writer.hpp"
#include "record/shown_race.hpp"
#include "service/addresses.hpp"

namespace placewise {

// The notice callback runs on the writer's thread. It holds the notice line only as a QPointer and
// posts the message to the application object with a queued connection. The line is therefore
// touched only on the window thread, and only if it still exists when the notice arrives.
void RaceRecording::start(const std::filesystem::path& recordFile, NoticeLine* notices) {
  file = recordFile;
  QPointer<NoticeLine> line(notices);
  writer_ = std::make_shared<RecordWriter>(recordFile, [line](const std::string& notice) {
    const QString text = QStringLiteral("Not recorded: ") + QString::fromStdString(notice);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [line, text] { if (line) line->say(text); }, Qt::QueuedConnection);
  });
}

void RaceRecording::record(const ListedMeeting& meeting, const RaceListing& listing, const std::string& address,
                           Text pageText, const RaceReport& report) const {
  // Nothing is handed on when no writer is set or the report has no tips; the moved-in page text
  // is then simply dropped.
  if (!writer_ || report.tips.empty()) return;
  SheetRace race;
  race.address = addressForDisplay(address);
  race.pageText = std::move(pageText);
  race.report = report;
  writer_->record(shownRaceOf(meeting, listing, std::move(race), secondsNow()));
}

}  // namespace placewise
