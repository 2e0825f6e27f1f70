// Recording from the race view: each race viewed is kept with the runners
// and tips the window showed, and a record that cannot be written costs one
// notice, never the tips.
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fstream>

#include "raceview_test_support.hpp"
#include "record/record_store.hpp"
#include "record/record_writer.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

class RaceRecordingTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  // Races of a meeting whose name has two words, which the meeting box
  // shows by its first: the record names the meeting as its page does.
  void viewedRacesAreKeptAsShown() {
    QTemporaryDir recordDir;
    const std::filesystem::path file = recordDir.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    const auto twoWords = std::find_if(s.day.meetings.begin(), s.day.meetings.end(),
                                       [](const demo::Meeting& m) { return m.name.find(u' ') != Text::npos; });
    QVERIFY(twoWords != s.day.meetings.end());
    const demo::Meeting& meeting = *twoWords;
    s.window.cmbTrackName->setListIndex(static_cast<int>(twoWords - s.day.meetings.begin()));
    QList<QList<QStringList>> shown;
    for (int row = 0; row < 3; ++row) {
      QVERIFY(s.doubleClickRace(row));
      QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
      shown << shownRows(s.window.lstResults);
    }
    s.window.recording.writer()->waitUntilWritten();
    QVERIFY(s.window.lblNotice->isHidden());

    RecordStore record(file);
    const std::vector<RaceLine> lines = record.raceLines({});
    QCOMPARE(lines.size(), std::size_t{3});
    for (int row = 0; row < 3; ++row) {
      const std::optional<RecordedRace> race = record.race(lines[row].id);
      QVERIFY(race);
      QCOMPARE(race->race.raceNo, row + 1);
      QCOMPARE(race->race.meetingName, meeting.name);
      QCOMPARE(race->race.meetingLink, ascii("m" + meeting.code));
      QCOMPARE(race->race.date, std::string("2026-03-14"));
      QCOMPARE(texts(race->firstTips), shown[row]);
      QCOMPARE(texts(race->race.report.runners), texts(expectedRunnerRows(meeting.races[row])));
    }
  }

  void unwritableRecordGivesANoticeAndTheTips_data() {
    QTest::addColumn<QString>("problem");
    QTest::newRow("damaged file") << "damaged";
    QTest::newRow("folder is a file") << "folder";
  }

  void unwritableRecordGivesANoticeAndTheTips() {
    QFETCH(QString, problem);
    QTemporaryDir recordDir;
    std::filesystem::path file = recordDir.filePath("record.sqlite").toStdString();
    if (problem == "damaged") std::ofstream(file) << std::string(8192, 'x');
    if (problem == "folder") {
      std::ofstream(recordDir.filePath("plain").toStdString()) << "a file";
      file = recordDir.filePath("plain/record.sqlite").toStdString();
    }
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.doubleClickRace(0));
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
    s.window.recording.writer()->waitUntilWritten();
    QTRY_VERIFY(s.window.lblNotice->isVisible());
    QVERIFY2(s.window.lblNotice->toolTip().startsWith("Not recorded: The record "),
             qPrintable(s.window.lblNotice->toolTip()));
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
  }
};

QTEST_MAIN(RaceRecordingTest)
#include "race_recording_test.moc"
