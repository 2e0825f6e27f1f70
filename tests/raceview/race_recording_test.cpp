// Recording from the race view: each race viewed is kept with the runners
// and tips the window showed, and a record that cannot be written costs one
// notice, never the tips.
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sqlite3.h>

#include "app/file_dialogs.hpp"
#include "raceview_test_support.hpp"
#include "record/record_store.hpp"
#include "record/record_writer.hpp"
#include "tests/record/record_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

// Each test drives the real main window through RaceViewSession and calls startRecording on a file
// in a temporary folder before any race is double-clicked, so every race opened goes through the
// window's record writer.
class RaceRecordingTest : public QObject {
  Q_OBJECT

 private slots:
  // Resets the connection probe that each RaceViewSession forces to true, so it does not reach the
  // next test.
  void cleanup() { setConnectionProbe({}); }

  void viewedRacesAreKeptAsShown() {
    QTemporaryDir recordDir;
    const std::filesystem::path file = recordDir.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    QList<QList<QStringList>> shown;
    for (int row = 0; row < 3; ++row) {
      QVERIFY(s.doubleClickRace(row));
      QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
      // Takes the tip rows straight after each double-click, so the record is compared with what
      // the window showed rather than with freshly computed tips.
      shown << shownRows(s.window.lstResults);
    }
    // Waits for the writer before the notice check and before opening the store; otherwise the
    // file could be read before all three races are in.
    s.window.recordWriter->waitUntilWritten();
    QVERIFY(s.window.lblNotice->isHidden());

    RecordStore record(file);
    // With an empty filter all three lines are expected, in viewing order, since line row is
    // matched to race number row + 1.
    const std::vector<RaceLine> lines = record.raceLines({});
    QCOMPARE(lines.size(), std::size_t{3});
    const demo::Meeting& meeting = s.firstMeeting();
    for (int row = 0; row < 3; ++row) {
      const std::optional<RecordedRace> race = record.race(lines[row].id);
      QVERIFY(race);
      QCOMPARE(race->race.raceNo, row + 1);
      QCOMPARE(QString::fromStdU16String(race->race.meetingName), s.window.cmbTrackName->currentText());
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
    // 8192 bytes of 'x' leave a file in place that is not an SQLite database.
    if (problem == "damaged") std::ofstream(file) << std::string(8192, 'x');
    if (problem == "folder") {
      // A plain file named "plain" puts the record path under a file, so no folder can be made
      // there.
      std::ofstream(recordDir.filePath("plain").toStdString()) << "a file";
      file = recordDir.filePath("plain/record.sqlite").toStdString();
    }
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.doubleClickRace(0));
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
    s.window.recordWriter->waitUntilWritten();
    // Polled rather than checked once, giving the notice time to show after the write is reported
    // done.
    QTRY_VERIFY(s.window.lblNotice->isVisible());
    QVERIFY2(s.window.lblNotice->toolTip().startsWith("Not recorded: The record "),
             qPrintable(s.window.lblNotice->toolTip()));
    // The failed record must not clear the three tips already listed.
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 3);
  }
};

// Closes the file dialog once it has listed the folder and guessed the type
// and icon of every file in it.
void closeFileDialogOnceListed() {
  // Queued before askOpenFileName, whose dialog blocks in its own loop; it retries every 50 ms
  // until a QFileDialog is the active modal widget.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return closeFileDialogOnceListed();
    auto* model = dialog->findChild<QFileSystemModel*>();
    QTRY_VERIFY(model && model->rowCount(model->index(dialog->directory().absolutePath())) >= 3);
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    for (int row = 0; row < model->rowCount(folder); ++row) {
      // Asking each row for its icon (column 0) and type text (column 2) makes the model look into
      // every file, the record included.
      model->data(model->index(row, 0, folder), Qt::DecorationRole);
      model->data(model->index(row, 2, folder), Qt::DisplayRole);
    }
    QTest::qWait(300);
    dialog->reject();
  });
}

QString integrityOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  QString outcome = QStringLiteral("cannot be opened");
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (sqlite3_step(check) == SQLITE_ROW)
      outcome = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
  }
  // Called on both paths, since a failed open can still hand back a handle to close.
  sqlite3_close(db);
  return outcome;
}

// A file dialog shown on the record's folder between two races, and
// placewise-cli reading the record meanwhile: both races are kept, and the
// file is whole.
class RecordFolderDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void aFileDialogOnTheRecordFolderCostsNoRace() {
    QTemporaryDir dataHome;
    const QString folder = dataHome.filePath(QStringLiteral("placewise"));
    const std::filesystem::path file = (folder + QStringLiteral("/record.sqlite")).toStdString();
    QStringList failures;
    // Every notice the writer raises is collected; the test expects none.
    RecordWriter writer(file, [&](const std::string& notice) { failures << QString::fromStdString(notice); });
    writer.record(testing::shownRace("2026-12-01", 1));
    writer.waitUntilWritten();

    const QString before = QDir::currentPath();
    // The dialog lists the current folder, so it is set to the record's folder for the dialog and
    // restored after.
    QDir::setCurrent(folder);
    closeFileDialogOnceListed();
    askOpenFileName(nullptr, QStringLiteral("Import results"), QStringLiteral("All files (*)"));
    QDir::setCurrent(before);

    // placewise-cli reads the record, then writes to it, and so finds itself
    // the last user of the file when it ends.
    const QString csv = dataHome.filePath(QStringLiteral("none.csv"));
    std::ofstream(csv.toStdString()) << "date,meeting,race,placings,starters\n";
    for (const QStringList& arguments : {QStringList{QStringLiteral("record"), QStringLiteral("--races")},
                                         QStringList{QStringLiteral("results"), QStringLiteral("import"), csv}}) {
      QProcess cli;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      // Points placewise-cli's data folder at dataHome, whose placewise subfolder holds the record
      // the writer uses.
      environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
      environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome.filePath(QStringLiteral("config")));
      cli.setProcessEnvironment(environment);
      cli.start(QStringLiteral(PLACEWISE_CLI), arguments);
      QVERIFY(cli.waitForFinished(30000));
      QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    }

    writer.record(testing::shownRace("2026-12-01", 2));
    writer.waitUntilWritten();
    QCOMPARE(failures, QStringList());
    // One race written before the dialog and the cli runs, one after; both must be there.
    QCOMPARE(RecordStore(file, RecordAccess::Read).raceLines({}).size(), std::size_t{2});
    QCOMPARE(integrityOf(file), QStringLiteral("ok"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RaceRecordingTest recording;
  RecordFolderDialogTest dialog;
  // Both test objects share one QApplication; OR-ing the failure counts gives a non-zero exit when
  // either has a failure.
  return QTest::qExec(&recording, argc, argv) | QTest::qExec(&dialog, argc, argv);
}
#include "race_recording_test.moc"
