// The record window's actions off the window thread: a fetch's count of
// races and its Cancel, an import while another connection holds the
// record, and the period's boxes marked when wrong, the busy state left in
// every case.
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include "app/record_window.hpp"
#include "demo/server.hpp"
#include "record/record_store.hpp"
#include "record_window_support.hpp"
#include "service/addresses.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

// What the warning sign of a period box says; empty when it shows none.
QString problemMark(const QLineEdit* box) {
  const auto* mark = box->findChild<QAction*>(QStringLiteral("actProblem"));
  return mark && mark->isVisible() ? mark->toolTip() : QString();
}

}  // namespace

class RecordWindowBusyTest : public QObject {
  Q_OBJECT

 private slots:
  // "Fetch results" against a service that holds its pages open: the count
  // of races done on the progress bar and Cancel shown; Cancel, clicked or
  // by Escape, leaves the busy state at once, the window stays open, and
  // the fetch's counts follow, nothing kept.
  void fetchShowsItsProgressAndCancelsAtOnce_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Escape") << true;
  }

  void fetchShowsItsProgressAndCancelsAtOnce() {
    QFETCH(bool, byEscape);
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    demo::DemoServer held;
    held.start();
    held.setFault({.fault = demo::Fault::HoldOpen, .holdOpen = std::chrono::seconds(60)});
    RecordWindow record(file, {held.baseUrl(), std::string(kDefaultResultsPath)});
    record.show();
    waitUntilIdle(record);
    QSignalSpy ended(&record, &RecordWindow::fetchEnded);
    QTest::mouseClick(record.btnFetchResults, Qt::LeftButton);
    QTRY_COMPARE(record.pgbRecord->text(), QStringLiteral("0 of 2"));
    QVERIFY(record.pgbRecord->isVisible());
    QVERIFY(record.btnCancel->isVisible());
    QVERIFY(!record.btnFetchResults->isEnabled());
    QCOMPARE(record.cursor().shape(), Qt::BusyCursor);

    if (byEscape) {
      record.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&record));
      QTest::keyClick(&record, Qt::Key_Escape);
    } else {
      QTest::mouseClick(record.btnCancel, Qt::LeftButton);
    }
    verifyNotBusy(record);
    QVERIFY(record.isVisible());
    QCOMPARE(record.lblNotice->text(), QStringLiteral("Fetch cancelled: the results kept so far stay."));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10'000);
    QCOMPARE(record.lblNotice->text(), QStringLiteral("Fetched 0 of 2 races without results; 0 not published, "
                                                      "0 failed, 0 unreadable; 2 not tried: cancelled."));
    waitUntilIdle(record);
    verifyNotBusy(record);
    QCOMPARE(RecordStore(file).racesWithoutResults({}).size(), std::size_t{2});
  }

  // While another connection holds the record's write lock, an import
  // returns at once and the window goes on handling events, busy; once the
  // lock is let go the import is kept and the busy state left.
  void aHeldRecordNeverHoldsUpTheWindow() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    record.show();
    waitUntilIdle(record);
    writeText(folder.filePath("one.csv"), "date,meeting,race,placings,starters\n2026-12-01,M1,1,4 7 1,8\n");
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
    QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    record.importResultsFile(folder.filePath("one.csv"));
    QVERIFY(record.isBusy());
    QVERIFY(!record.btnImport->isEnabled());
    QTest::qWait(300);
    QVERIFY(record.isBusy());
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    waitUntilIdle(record);
    verifyNotBusy(record);
    QCOMPARE(record.lblNotice->text(), QStringLiteral("one.csv: Imported 1 result: 1 new or changed, 0 unchanged."));
    QCOMPARE(record.report().racesWithResults, 1);
  }

  // A period box that is no date, or no day, or a period that ends before it
  // begins, is marked and said, and nothing is read; put right, the mark
  // goes and the record is read for the period.
  void wrongPeriodBoxesAreMarked() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    record.show();
    waitUntilIdle(record);
    struct Case {
      const char* from;
      const char* to;
      QString fromProblem, toProblem;
    } cases[] = {
        {"rubbish", "", QStringLiteral("From: \"rubbish\" is not a date (type YYYY-MM-DD or DD/MM/YYYY)."), {}},
        {"", "2025-02-30", {}, QStringLiteral("To: \"2025-02-30\" is not a day of the calendar.")},
        {"2026-12-02", "01/12/2026", {}, QStringLiteral("To: \"01/12/2026\" is before From.")},
    };
    for (const Case& c : cases) {
      record.txtFrom->setText(QString::fromLatin1(c.from));
      record.txtTo->setText(QString::fromLatin1(c.to));
      record.refresh();
      QVERIFY(!record.isBusy());
      QCOMPARE(problemMark(record.txtFrom), c.fromProblem);
      QCOMPARE(problemMark(record.txtTo), c.toProblem);
      QCOMPARE(record.lblNotice->text(), (c.fromProblem + QLatin1Char(' ') + c.toProblem).trimmed());
      QCOMPARE(record.report().racesTipped, 2);
    }
    record.txtFrom->setText(QStringLiteral("2026-12-02"));
    record.txtTo->clear();
    record.refresh();
    waitUntilIdle(record);
    QVERIFY(problemMark(record.txtTo).isEmpty());
    QVERIFY(record.lblNotice->text().isEmpty());
    QCOMPARE(record.report().racesTipped, 0);
  }
};

QTEST_MAIN(RecordWindowBusyTest)
#include "record_window_busy_test.moc"
