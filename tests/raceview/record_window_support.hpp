// What the record window's tests share: a small record made by hand, a
// file written, and the window's busy state waited for and checked left.
#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/record_window.hpp"
#include "record/record_store.hpp"
#include "tests/record/record_test_support.hpp"

namespace placewise::raceview_testing {

inline void writeText(const QString& path, const std::string& text) { std::ofstream(path.toStdString()) << text; }

// The action buttons usable, no progress bar or Cancel, and the normal
// pointer: the busy state was left.
inline void verifyNotBusy(const RecordWindow& record) {
  for (const QPushButton* b : {record.btnImport, record.btnEnterResult, record.btnFetchResults})
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
  QVERIFY(record.pgbRecord->isHidden());
  QVERIFY(record.btnCancel->isHidden());
  QCOMPARE(record.cursor().shape(), Qt::ArrowCursor);
  QVERIFY(!record.isFetching());
}

// The record actions under way have all come back.
inline void waitUntilIdle(const RecordWindow& record) { QTRY_VERIFY_WITH_TIMEOUT(!record.isBusy(), 10'000); }

// Race 1 and 2 of meeting "=SUM(1)", race 2 viewed again after its first
// tip was scratched: a meeting name a spreadsheet would run, and tips that
// changed.
inline std::filesystem::path handMadeRecord(const QTemporaryDir& folder) {
  const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
  RecordStore store(file);
  for (int raceNo = 1; raceNo <= 2; ++raceNo) {
    ShownRace race = testing::shownRace("2026-12-01", raceNo);
    race.meetingName = u"=SUM(1)";
    store.recordRace(race);
  }
  ShownRace later = testing::shownRace("2026-12-01", 2, {store.raceLines({})[1].tips[0]});
  later.meetingName = u"=SUM(1)";
  store.recordRace(later);
  return file;
}

}  // namespace placewise::raceview_testing
