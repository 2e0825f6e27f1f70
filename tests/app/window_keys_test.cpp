// The program's windows by keyboard alone: Tab reaches every button and
// leaves every table, Return presses the focused button, Escape closes the
// window, Enter opens a race and Ctrl+C copies the selected rows; and every
// control has the name and description a screen reader reads out.
#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

#include "app/frmParser.hpp"
#include "window_fixtures.hpp"

using namespace placewise;
using namespace placewise::testing;

namespace {

// The widgets Tab gives the focus to, from the first, once round.
QList<QWidget*> tabStops(QWidget* first) {
  first->setFocus(Qt::TabFocusReason);
  QList<QWidget*> stops;
  for (int press = 0; press < 60; ++press) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (!stops.isEmpty() && focused == stops.front())) break;
    stops << focused;
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  return stops;
}

QStringList namesOf(const QList<QWidget*>& widgets) {
  QStringList names;
  for (const QWidget* w : widgets) names << (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
  return names;
}

template <class Cells>
QString tabbed(const Cells& cells) {
  QStringList line;
  for (const auto& cell : cells) line << QString::fromStdU16String(Text(cell));
  return line.join('\t') + '\n';
}

struct Window {
  const char* name;
  QWidget* window;
  QWidget* first;  // where Tab starts
};

void showAndActivate(QWidget* window) {
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
}

// Widgets that take the focus, and the labels, views and bars named as controls.
bool isControl(const QWidget* w) {
  if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QHeaderView*>(w)) return false;
  if (w->focusPolicy() & Qt::TabFocus) return true;
  const bool display = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
                       qobject_cast<const QProgressBar*>(w);
  return !w->objectName().isEmpty() && display && !qobject_cast<const QScrollArea*>(w);
}

}  // namespace

class WindowKeysTest : public QObject {
  Q_OBJECT

 private slots:
  // Tab runs once round every window, through each table, tab bar and
  // on, and reaches every button; Return on each button presses it.
  void tabReachesEveryButtonAndReturnPressesIt() {
    QTemporaryDir folder;
    const std::filesystem::path file = smallRecord(folder);
    auto tips = meetingTipsWindow();
    RecordWindow* record = new RecordWindow(file);
    const Window windows[] = {
        {"meeting tips", tips.get(), tips->tblRaces},
        {"record", record, record->txtFrom},
    };
    for (const Window& w : windows) {
      showAndActivate(w.window);
      const QList<QWidget*> stops = tabStops(w.first);
      for (const QWidget* stop : stops) QVERIFY2(stop->isVisible(), qPrintable(stop->objectName()));
      for (QAbstractItemView* view : w.window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || qobject_cast<QHeaderView*>(view) || !view->objectName().startsWith('t')) continue;
        QVERIFY2(stops.count(view) == 1, qPrintable(QString("%1: %2 in %3").arg(w.name, view->objectName(),
                                                                                namesOf(stops).join(' '))));
      }
      for (QTabBar* bar : w.window->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        QVERIFY2(stops.count(bar) == 1, qPrintable(QString("%1: a tab bar in %2").arg(w.name, namesOf(stops).join(' '))));
      }
      for (QPushButton* button : w.window->findChildren<QPushButton*>()) {
        if (!button->isVisible() || !button->isEnabled()) continue;
        QVERIFY2(stops.contains(button), qPrintable(QString("%1: %2 not in %3").arg(w.name, button->objectName(),
                                                                                   namesOf(stops).join(' '))));
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY2(clicks.size() == 1, qPrintable(QString("%1: Return on %2").arg(w.name, button->objectName())));
      }
    }
    delete record;
  }

  // The main window's Tab stops are the controls a punter sees, in the
  // design's order, the covered "Download Previous Race Meetings" among
  // them; the banner and the hidden address field are passed over.
  void mainWindowTabStopsAreTheVisibleControls() {
    frmParser w;
    new QTreeWidgetItem(w.lstRaceName, QStringList{"m1", "1", "12:30", "RANDWICK", "1200m"});
    showAndActivate(&w);
    QCOMPARE(namesOf(tabStops(w.lstRaceName)),
             QStringList({"lstRaceName", "lstRaces", "cmdDownload", "cmbDateRaces", "cmbTrackName", "cmdPrevious",
                          "lstResults", "cmdWeb", "cmdMeetingTips", "cmdExit"}));
  }

  // Escape closes each window and dialog.
  void escapeCloses() {
    QTemporaryDir folder;
    const std::filesystem::path file = smallRecord(folder);
    auto* record = new RecordWindow(file);
    struct Case {
      const char* name;
      std::function<QWidget*()> open;
    } cases[] = {
        {"meeting tips", [] { return meetingTipsWindow().release(); }},
        {"recorded race", [&] { return new RecordRaceDialog(firstRecordedRace(file), record); }},
        {"result entry", [&] { return new ResultEntryDialog(file, firstRecordedRace(file), record); }},
        {"record", [&] { return record; }},
    };
    for (const Case& c : cases) {
      QPointer<QWidget> window = c.open();
      window->setAttribute(Qt::WA_DeleteOnClose);
      showAndActivate(window);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(), Qt::Key_Escape);
      QTRY_VERIFY2(!window, c.name);
    }
  }

  // Enter on a race row of the record window shows that race.
  void enterOpensTheRace() {
    QTemporaryDir folder;
    RecordWindow record(smallRecord(folder));
    showAndActivate(&record);
    QTRY_VERIFY(!record.isBusy());  // the record is read off the window thread
    record.tblRaces->setFocus();
    record.tblRaces->setCurrentIndex(record.tblRaces->model()->index(1, 0));
    QTest::keyClick(record.tblRaces, Qt::Key_Return);
    RecordRaceDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = record.findChild<RecordRaceDialog*>()));
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblTitle"))->text().contains(QStringLiteral("Race 2")));
  }

  // Ctrl+C copies the rows selected, in the order shown, tab-separated
  // under the column headers; not the one cell the views copy by themselves.
  void copyKeyCopiesTheSelectedRowsWithHeaders() {
    QTemporaryDir folder;
    RecordWindow record(smallRecord(folder));
    QTRY_VERIFY(!record.isBusy());
    auto tips = meetingTipsWindow();
    record.tblRaces->sortByColumn(RecordRacesModel::Race, Qt::DescendingOrder);
    record.tblRaces->selectRow(0);
    record.tblRaces->selectionModel()->select(record.tblRaces->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    record.cmbTipRank->setCurrentIndex(2);
    emit record.cmbTipRank->activated(2);
    tips->chooseRace(2);
    struct Case {
      QAbstractItemView* view;
      QString expected;
    } cases[] = {
        {record.tblRaces,
         "Date\tMeeting\tRace\tTrack\t2nd tip\tFinish\t2nd placed\n"
         "2026-03-14\tRosehill\t3\tROSEHILL\t" + record.tblRaces->model()->index(0, 5).data().toString() + "\t\t\n"
         "2026-03-14\tRosehill\t1\tROSEHILL\t" + record.tblRaces->model()->index(2, 5).data().toString() +
         "\t4 7 1\t" + record.tblRaces->model()->index(2, 9).data().toString() + "\n"},
        {tips->tblRaces, tabbed(sheetColumnHeaders()) + tabbed(sheetRowCells(tips->sheet().meetings[0].races[2]))},
    };
    for (const Case& c : cases) {
      QApplication::clipboard()->clear();
      c.view->setFocus();
      QTest::keySequence(c.view, QKeySequence::Copy);
      QCOMPARE(QApplication::clipboard()->text(), c.expected);
    }
  }

  // A screen reader finds a name and a description for every control.
  void everyControlIsNamedAndDescribed() {
    QTemporaryDir folder;
    const std::filesystem::path file = smallRecord(folder);
    auto tips = meetingTipsWindow();
    RecordWindow record(file);
    RecordRaceDialog race(firstRecordedRace(file), &record);
    ResultEntryDialog result(file, firstRecordedRace(file), &record);
    for (QWidget* window : std::initializer_list<QWidget*>{tips.get(), &record, &race, &result}) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || !isControl(control)) continue;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        QVERIFY(read);
        const QString what = window->objectName() + ": " + namesOf({control, control->parentWidget()}).join(" in ");
        QVERIFY2(!read->text(QAccessible::Name).isEmpty(), qPrintable(what + " has no name"));
        QVERIFY2(!read->text(QAccessible::Description).isEmpty(), qPrintable(what + " has no description"));
      }
    }
  }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
