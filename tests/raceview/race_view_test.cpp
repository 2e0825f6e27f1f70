// The race view in the real window against the stand-in service: from
// "Download Race Meetings" to a double-click on a race, its runners, tips,
// labels, title line and viewed-row colour, and the failures that show.
#include <QTemporaryDir>
#include <QtTest>

#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

// What the window should show for a race: its runner rows and the tips the
// tip engine gives for them.
struct ExpectedView {
  QList<QStringList> runners, tips;
};

ExpectedView expectedView(const demo::Race& race) {
  const std::vector<RunnerRow> rows = expectedRunnerRows(race);
  return {texts(rows), texts(computeTips(rows))};
}

void verifyView(const frmParser& window, const ExpectedView& expected) {
  QCOMPARE(shownRunnerRows(window), expected.runners);
  QCOMPARE(shownTipRows(window), expected.tips);
}

// The labels show the race row's details, as the race list holds them.
void verifyLabels(const frmParser& window, const QTreeWidgetItem* race) {
  QCOMPARE(window.lblTrackName->text(), "TrackName: " + race->text(3));
  QCOMPARE(window.lblRaceTime->text(), "Time: " + race->text(2));
  QCOMPARE(window.lblRaceLength->text(), "Length: " + race->text(4));
  QCOMPARE(window.lblRaceNumber->text(), race->text(1));
}

void verifyViewedRows(const frmParser& window, const QList<int>& viewedRows) {
  for (int i = 0; i < window.lstRaceName->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* race = window.lstRaceName->topLevelItem(i);
    for (int column = 0; column < window.lstRaceName->columnCount(); ++column)
      QVERIFY2((race->foreground(column).color() == QColor(0, 0, 192)) == viewedRows.contains(i),
               qPrintable(QString("race row %1, column %2").arg(i).arg(column)));
  }
}

}  // namespace

class RaceViewTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  // Race 3 of the first meeting: runners, tips, labels, title line, the
  // row in dark blue, and the window out of its busy state.
  void firstRaceOfTheDay() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    const demo::Meeting& meeting = s.firstMeeting();
    QVERIFY(meeting.races.size() >= 3);
    // Only the scan's end at the page's second rule fills and hides the bar.
    s.window.pgBar->setMaximum(10);
    s.window.pgBar->setValue(0);
    s.window.pgBar->show();
    QVERIFY(s.doubleClickRace(2));

    const ExpectedView expected = expectedView(meeting.races[2]);
    QCOMPARE(expected.tips.size(), 3);
    verifyView(s.window, expected);
    const QTreeWidgetItem* race = s.window.lstRaceName->topLevelItem(2);
    QCOMPARE(race->text(1), QString("3"));
    QCOMPARE(race->text(3).trimmed(), QString::fromStdU16String(meeting.trackName));
    verifyLabels(s.window, race);
    QCOMPARE(s.window.lblTitle->text(), "Racecourse : " + s.pageTitle(meeting, meeting.races[2]) +
                                            "    --> Track name: " + race->text(3) + "Race #. 3");
    verifyViewedRows(s.window, {2});
    QVERIFY(s.window.pgBar->isHidden());
    QCOMPARE(s.window.pgBar->value(), 10);
    verifyIdle(s.window);
  }

  // Race pages laid out as servers write them (indented, tabs, one tag a
  // line, one line) list the same runners, tips and title.
  void racePageInEveryLayout_data() {
    QTest::addColumn<demo::PageLayout>("layout");
    for (demo::PageLayout layout : demo::allLayouts())
      if (layout != demo::PageLayout::Served) QTest::newRow(demo::layoutName(layout).c_str()) << layout;
  }
  void racePageInEveryLayout() {
    QFETCH(demo::PageLayout, layout);
    RaceViewSession s(kRaceDay, layout);
    QVERIFY(s.downloadMeetings());
    const demo::Meeting& meeting = s.firstMeeting();
    QVERIFY(s.doubleClickRace(2));

    verifyView(s.window, expectedView(meeting.races[2]));
    QVERIFY(s.window.lblTitle->text().startsWith("Racecourse : " + s.pageTitle(meeting, meeting.races[2]) + "    -->"));
    verifyIdle(s.window);
  }

  // A second race of the same meeting, with fewer runners than the first:
  // both rows marked, only its own runners (none left over from the first).
  void secondRaceOfTheSameMeeting() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    const demo::Meeting& meeting = s.firstMeeting();
    QVERIFY(meeting.races[2].runners.size() < meeting.races[4].runners.size());
    QVERIFY(s.doubleClickRace(4));
    QVERIFY(s.doubleClickRace(2));

    verifyView(s.window, expectedView(meeting.races[2]));
    verifyLabels(s.window, s.window.lstRaceName->topLevelItem(2));
    verifyViewedRows(s.window, {2, 4});
    verifyIdle(s.window);
  }

  // No row selected: the address carries no link or race number, the page
  // cannot be loaded, and nothing is listed or marked.
  void noRowSelected() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    s.window.lstRaceName->clearSelection();
    s.server.clearRequestLog();
    s.window.lstRaceName_DblClick();

    QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 0);
    QCOMPARE(s.window.lblTrackName->text(), QString("TrackName: "));
    QCOMPARE(s.window.lblRaceNumber->text(), QString(" "));
    QVERIFY(s.window.lblTitle->text().endsWith("    --> Track name: Race #. "));
    QVERIFY(s.requested("/cgi-bin/qmr/memdeliver.pl/.htm?qmr3"));
    verifyViewedRows(s.window, {});
    verifyIdle(s.window);
  }

  // Every way of opening a race from the race list: a double-click on the
  // empty part below the rows clears the selection and asks for the address
  // without link or race number, as when no row is selected; Enter or Return
  // opens the current row. The keyboard focus is on the race list after.
  void keyboardAndMouseOnTheRaceList() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    const demo::Meeting& meeting = s.firstMeeting();
    QTreeWidget* races = s.window.lstRaceName;
    const QRect lastRow = races->visualItemRect(races->topLevelItem(races->topLevelItemCount() - 1));
    const QPoint belowRows(lastRow.left() + 10, lastRow.bottom() + 10);
    QVERIFY(races->viewport()->rect().contains(belowRows));
    const struct {
      const char* name;
      std::function<void()> act;
      int openedRow;  // -1: none
    } cases[] = {
        {"double-click below the rows", [&] { doubleClickAt(races, belowRows); }, -1},
        {"Enter on the current row", [&] { QTest::keyClick(races, Qt::Key_Enter, Qt::KeypadModifier); }, 3},
        {"Return on the current row", [&] { QTest::keyClick(races, Qt::Key_Return); }, 1},
    };
    for (const auto& c : cases) {
      races->setCurrentItem(races->topLevelItem(c.openedRow < 0 ? 2 : c.openedRow));
      races->setFocus();
      s.server.clearRequestLog();
      c.act();
      if (c.openedRow < 0) {
        QVERIFY2(s.requested("/cgi-bin/qmr/memdeliver.pl/.htm?qmr3"), c.name);
        QVERIFY2(races->selectedItems().isEmpty(), c.name);
        QCOMPARE(s.window.lstRaces->topLevelItemCount(), 0);
      } else {
        verifyView(s.window, expectedView(meeting.races[c.openedRow]));
      }
      QVERIFY2(QApplication::focusWidget() == races, c.name);
      verifyIdle(s.window);
    }
  }

  // A race of two runners, replayed from a saved page: both listed, no tips.
  void fewerThanThreeRunners() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    demo::Race race = s.firstMeeting().races[2];
    race.runners.resize(2);
    QTemporaryDir replayDir;
    demo::DemoServer replay;
    s.serveRaceFrom(replay, replayDir.path(), s.firstMeeting(), race);
    QVERIFY(s.doubleClickRace(2));

    QCOMPARE(shownRunnerRows(s.window), texts(expectedRunnerRows(race)));
    QCOMPARE(s.window.lstResults->topLevelItemCount(), 0);
    verifyIdle(s.window);
  }

  // A race named "... Stakes": the runner table's heading row is no runner.
  void stakesRaceListsNoHeadingRow() {
    const auto [date, raceIndex] = dayWithStakesRaceInFirstMeeting();
    RaceViewSession s(date);
    QVERIFY(s.downloadMeetings());
    const demo::Race& race = s.firstMeeting().races[raceIndex];
    QVERIFY(race.raceName.find(u"Stakes") != Text::npos);
    QVERIFY(s.doubleClickRace(raceIndex));

    verifyView(s.window, expectedView(race));
    for (const QStringList& row : shownRunnerRows(s.window)) QVERIFY(row.front() != "No.");
  }
};

QTEST_MAIN(RaceViewTest)
#include "race_view_test.moc"
