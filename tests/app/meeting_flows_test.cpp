// The meeting flows in the real main window, offscreen, against the
// stand-in service on a free loopback port: what the boxes, the race list
// and the working files hold after each action, and the busy state always
// left. Pages that cannot be loaded are tested with the race view.
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "app/layout.hpp"
#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "tests/support/window_paints.hpp"

namespace placewise {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The fixed day every Session gives the server as its today, and from which every expected value
// is generated, so pages and expectations agree whatever the real date.
const demo::Date kToday{year{2026}, month{5}, day{9}};

// Two overloads turn the server's std::string and the program's UTF-16 Text into QString, for
// comparison with widget texts.
QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(const Text& t) { return QString::fromStdU16String(t); }

// A file that cannot be opened reads as "<absent>", so a missing file never matches an expected
// content, not even an empty one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Expected file contents go through toAnsi, so comparisons with the stored files are byte for
// byte.
QByteArray ansi(const Text& text) { return QByteArray::fromStdString(toAnsi(text)); }

// Item texts in box order, so a comparison checks both content and order.
QStringList entries(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// One QStringList per top-level row with every column, empty cells included.
QList<QStringList> rows(const QTreeWidget* list) {
  QList<QStringList> out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList row;
    for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
    out << row;
  }
  return out;
}

// The race list rows of a generated meeting: link, race number, time, track
// (as the race entries carry it, with its trailing space) and length.
QList<QStringList> raceRows(const demo::Meeting& meeting) {
  QList<QStringList> out;
  for (const demo::Race& race : meeting.races)
    out << QStringList{qs("m" + meeting.code), QString::number(race.number), qs(race.time),
                       qs(meeting.trackName) + " ", qs(race.length)};
  return out;
}

// Only the text before the first space of each meeting name, or the whole name if it has none; for
// example "Rose Hill Gardens" gives "Rose".
QStringList firstWords(const demo::RaceDay& day) {
  QStringList out;
  for (const demo::Meeting& m : day.meetings) out << qs(m.name).section(' ', 0, 0);
  return out;
}

// Takes at most `count` dates and stops early if fewer are offered.
QStringList dateTexts(const std::vector<demo::Date>& dates, std::size_t count) {
  QStringList out;
  for (std::size_t i = 0; i < count && i < dates.size(); ++i) out << qs(demo::dateListText(dates[i]));
  return out;
}

// Members are built in order (folder, server, window) and destroyed in reverse, so the window goes
// before the server and its folder; each test gets all three fresh.
struct Session {
  QTemporaryDir appDir;
  demo::DemoServer server;
  frmParser window;

  Session() {
    demo::ServerOptions options;
    options.today = kToday;
    server.start(options);
    window.appFolder = appDir.path();
    window.serviceBaseUrl = qs(server.baseUrl());
    window.siteBaseUrl = qs(server.siteBaseUrl());
    // The probe always reports a connection so flows reach the server; a test may override it
    // after construction, and the destructor resets it with an empty function.
    setConnectionProbe([] { return true; });
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  ~Session() { setConnectionProbe({}); }

  // Paths come from the window's own appFilePath, so tests read exactly where the window writes.
  QString file(const char* name) const { return window.appFilePath(QString::fromLatin1(name)); }
  std::string fetch(const std::string& url) { return InternetTransfer().fetchBytes(url); }
  std::string selectionUrl() const { return meetingSelectionAddress(server.baseUrl()); }
  // The query form here is the one the request log shows for an earlier date.
  std::string datedUrl(demo::Date date) const { return selectionUrl() + "?" + demo::dateQuery(date); }
};

// Every control enabled ("Meeting Tips" when races are listed), the
// window painting and the normal pointer: the busy state was left.
void verifyIdle(frmParser& window) {
  // If the window does not paint, the remaining checks are skipped so one failure is not reported
  // many times over.
  testing::verifyPaints(window);
  if (QTest::currentTestFailed()) return;
  for (const QWidget* w : window.findChildren<QWidget*>())
    if (w != window.cmdMeetingTips) QVERIFY2(w->isEnabled(), qPrintable("disabled: " + w->objectName()));
  // Meeting Tips is enabled exactly when the race list has rows.
  QCOMPARE(window.cmdMeetingTips->isEnabled(), window.lstRaceName->topLevelItemCount() > 0);
  // A null override cursor means every pushed wait cursor was popped again.
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Chooses the first entry of the next context menu once it is open.
void chooseFromNextMenu(QObject* context) {
  // The chooser must be armed before the menu opens, because sending the context menu event does
  // not return until the menu closes; polling every 20 ms from inside that event loop finds the
  // popup, triggers its first action and closes it; the timer is a child of `context` and dies
  // with it.
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [timer] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    menu->actions().front()->trigger();
    menu->close();
  });
  timer->start(20);
}

void openContextMenu(QWidget* widget) {
  // The event is placed at (5, 5) inside the widget, with the matching global position.
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
}

// Asks for the earlier dates the way `how` names.
void askForEarlierDates(frmParser& window, const QString& how) {
  if (how == "button") {
    QTest::mouseClick(window.cmdPrevious, Qt::LeftButton);
  } else if (how == "Ctrl+P") {
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
  } else if (how == "date box list") {
    DropDownList* box = window.cmbDateRaces;
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The last row of the popup must be the "Earlier dates…" entry; it is made current and chosen
    // with Return.
    const int last = list->model()->rowCount() - 1;
    QCOMPARE(list->model()->index(last, 0).data().toString(), QStringLiteral("Earlier dates\u2026"));
    list->setCurrentIndex(list->model()->index(last, 0));
    QTest::keyClick(list, Qt::Key_Return);
  } else {
    // The chooser is armed before the event is sent; any other `how` opens the race list's menu.
    chooseFromNextMenu(&window);
    openContextMenu(how == "date box menu" ? static_cast<QWidget*>(window.cmbDateRaces)
                                           : window.lstRaceName->viewport());
  }
}

// Closes the next modal box and reports its icon, title and text.
struct ModalCloser {
  // Filled from the first QMessageBox that becomes the active modal widget; Ok is then clicked to
  // end its loop, so the click that opened it returns; the lambda captures `this`, so the closer
  // must outlive the box.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title, text;
  int buttons = 0;
  explicit ModalCloser(QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [this, timer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      timer->stop();
      icon = box->icon();
      title = box->windowTitle();
      text = box->text();
      buttons = static_cast<int>(box->buttons().size());
      box->button(QMessageBox::Ok)->click();
    });
    timer->start(20);
  }
};

}  // namespace

class MeetingFlowsTest : public QObject {
  Q_OBJECT

 private slots:
  // Download from the fixed day: every offered date listed with the last current, the first
  // meeting's first word selected and its races listed.
  void downloadFillsTheBoxesTheRaceListAndTheFiles() {
    Session s;
    const demo::RaceDay day = demo::generateDay(kToday);
    const auto dates = demo::offeredDates(kToday, kToday);
    QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);

    QCOMPARE(entries(s.window.cmbDateRaces), dateTexts(dates, dates.size()));
    QCOMPARE(s.window.cmbDateRaces->currentIndex(), static_cast<int>(dates.size()) - 1);
    QCOMPARE(entries(s.window.cmbTrackName), firstWords(day));
    QCOMPARE(s.window.cmbTrackName->currentIndex(), 0);
    QCOMPARE(rows(s.window.lstRaceName), raceRows(day.meetings.front()));
    QCOMPARE(s.window.lblTitle->text(), "Racecourse: " + firstWords(day).front());
    QCOMPARE(s.window.lblStatus->text(), QStringLiteral("Done"));

    // access.html must hold the dated page's non-empty lines; test.html the undated page reparsed,
    // its outer HTML plus CR LF.
    const Text dated = fromAnsi(s.fetch(s.datedUrl(kToday)));
    QCOMPARE(fileBytes(s.file("access.html")), ansi(joinNonEmptyLines(dated)));
    const auto undated = HtmlDocument::fromBytes(s.fetch(s.selectionUrl()));
    QCOMPARE(fileBytes(s.file("test.html")), ansi(undated->outerHTML() + u"\r\n"));
    verifyIdle(s.window);
    QCOMPARE(s.window.focusWidget(), static_cast<QWidget*>(s.window.cmbTrackName));
    QVERIFY(s.window.pgBar->isHidden());
  }

  void anotherDateAndAnotherMeeting() {
    Session s;
    QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);
    const demo::Date earlier = demo::offeredDates(kToday, kToday).front();
    const demo::RaceDay day = demo::generateDay(earlier);
    // Choosing the earliest date reloads the tracks and races for that day and rewrites
    // access.html.
    s.window.cmbDateRaces->setListIndex(0);

    QCOMPARE(entries(s.window.cmbTrackName), firstWords(day));
    QCOMPARE(rows(s.window.lstRaceName), raceRows(day.meetings.front()));
    const Text dated = fromAnsi(s.fetch(s.datedUrl(earlier)));
    QCOMPARE(fileBytes(s.file("access.html")), ansi(joinNonEmptyLines(dated)));
    verifyIdle(s.window);
    QCOMPARE(s.window.focusWidget(), static_cast<QWidget*>(s.window.cmbTrackName));

    // The race number label is set beforehand so the check below proves changing meeting resets it
    // to a space.
    s.window.lblRaceNumber->setText("7");
    s.window.cmbTrackName->setListIndex(1);
    QCOMPARE(rows(s.window.lstRaceName), raceRows(day.meetings[1]));
    QCOMPARE(s.window.lblMeeting->text(), "Meeting: " + firstWords(day)[1]);
    QCOMPARE(s.window.lblTrackName->text(), QStringLiteral("TrackName: "));
    QCOMPARE(s.window.lblRaceNumber->text(), QStringLiteral(" "));
  }

  // The button lies under the race information frame; the date box's list,
  // the two context menus and Ctrl+P reach the same action.
  void previousMeetingsOfferTheStoredPagesFirstFourDates_data() {
    // One data row per way of asking, named after it.
    QTest::addColumn<QString>("how");
    for (const char* how : {"button", "Ctrl+P", "date box list", "date box menu", "race list menu"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }
  void previousMeetingsOfferTheStoredPagesFirstFourDates() {
    QFETCH(QString, how);
    Session s;
    QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);
    const auto dates = demo::offeredDates(kToday, kToday);
    // The log is cleared after the download, so its first entry is the first request the
    // earlier-dates action made.
    s.server.clearRequestLog();
    askForEarlierDates(s.window, how);

    // Only the first four offered dates are kept, with the earliest current.
    QCOMPARE(entries(s.window.cmbDateRaces), dateTexts(dates, 4));
    QCOMPARE(s.window.cmbDateRaces->currentIndex(), 0);
    QCOMPARE(entries(s.window.cmbTrackName), firstWords(demo::generateDay(dates.front())));
    QCOMPARE(rows(s.window.lstRaceName), raceRows(demo::generateDay(dates.front()).meetings.front()));
    QCOMPARE(s.server.requestLog().front().target, "/cgi-bin/qmr/access.pl?" + demo::dateQuery(dates.front()));
    verifyIdle(s.window);
  }

  void previousMeetingsWithoutAStoredPageStillOfferFourEntries() {
    Session s;
    // No download has run, yet four entries appear; a nonzero request count shows the first
    // entry's date was handled.
    QTest::mouseClick(s.window.cmdPrevious, Qt::LeftButton);
    QCOMPARE(s.window.cmbDateRaces->count(), 4);
    QCOMPARE(s.window.cmbDateRaces->currentIndex(), 0);
    QVERIFY(s.server.requestCount() > 0);  // the first entry's date handling ran
    verifyIdle(s.window);
  }

  void dateWithoutMeetingsAndMeetingWithoutRaces() {
    Session s;
    const demo::Date empty = demo::offeredDates(kToday, kToday).front();
    // The earliest date is served a page with no meetings, and today a page whose first meeting
    // has no races.
    s.server.setPage("/cgi-bin/qmr/access.pl?" + demo::dateQuery(empty),
                     demo::renderSelectionPage(demo::RaceDay{empty, {}}, kToday));
    demo::RaceDay raceless = demo::generateDay(kToday);
    raceless.meetings.front().races.clear();
    s.server.setPage("/cgi-bin/qmr/access.pl?" + demo::dateQuery(kToday), demo::renderSelectionPage(raceless, kToday));

    QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);
    QCOMPARE(entries(s.window.cmbTrackName), firstWords(raceless));
    QCOMPARE(s.window.lstRaceName->topLevelItemCount(), 0);
    QCOMPARE(s.window.lblTrackName->text(), QStringLiteral("TrackName: "));
    verifyIdle(s.window);

    // Moving to the empty date clears both the track box and the race list.
    s.window.cmbDateRaces->setListIndex(0);
    QCOMPARE(s.window.cmbTrackName->count(), 0);
    QCOMPARE(s.window.lstRaceName->topLevelItemCount(), 0);
    verifyIdle(s.window);
  }

  void noConnectionShowsTheMessageAndContactsNothing() {
    Session s;
    // Turned off after the Session set it on; boxes and lists are seeded so the test proves they
    // get cleared.
    setConnectionProbe([] { return false; });
    s.window.cmbDateRaces->addEntry("01/01/2026");
    s.window.cmbTrackName->addEntry("Rosehill");
    new QTreeWidgetItem(s.window.lstRaceName, QStringList{"m1", "1"});
    new QTreeWidgetItem(s.window.lstRaces, QStringList{"1"});
    new QTreeWidgetItem(s.window.lstResults, QStringList{"1st"});
    // Created before the click, which blocks while the box is open.
    ModalCloser closer(&s.window);
    QTest::mouseClick(s.window.cmdDownload, Qt::LeftButton);

    QCOMPARE(closer.title, QStringLiteral("No Connection"));
    QCOMPARE(closer.text, QStringLiteral("There is currently no internet connection present. \r\n\nPlease exit the "
                                         "application, check your internet connection and run the software again."));
    QCOMPARE(closer.icon, QMessageBox::Critical);
    QCOMPARE(closer.buttons, 1);
    for (const QTreeWidget* list : {s.window.lstRaceName, s.window.lstRaces, s.window.lstResults})
      QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(s.window.cmbDateRaces->count(), 0);
    QCOMPARE(s.window.cmbTrackName->count(), 0);
    // Zero requests: nothing was fetched without a connection.
    QCOMPARE(s.server.requestCount(), std::size_t{0});
    verifyIdle(s.window);
  }

  void downloadStoresNonEmptyLinesWithCrLf_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("stored");
    // Blank lines are dropped, lone CR or LF ends a line, an open last line gets CR LF, and bytes
    // above 0x7F are kept unchanged.
    QTest::newRow("CR LF lines and blank lines") << QByteArray("a\r\n\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR and LF, last line open") << QByteArray("a\rb\n\nc") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("line breaks only") << QByteArray("\r\n\n\r") << QByteArray();
    QTest::newRow("code page kept") << QByteArray("caf\xE9 \x96") << QByteArray("caf\xE9 \x96\r\n");
  }

  void downloadStoresNonEmptyLinesWithCrLf() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, stored);
    Session s;
    // An older, longer file is written first, so a shorter result shows the file was truncated,
    // not overwritten in place.
    QFile old(s.file("page.html"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older and longer page\r\n\r\n\r\n");
    old.close();
    s.server.setPage("/page", body.toStdString());
    s.window.downloadTRACK(qs(s.server.baseUrl() + "/page"), "page.html");
    QCOMPARE(fileBytes(s.file("page.html")), stored);
  }

  // A file name holding a path must throw and create nothing outside the working folder.
  void downloadRefusesAPathForAFileName() {
    Session s;
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             s.window.downloadTRACK(qs(s.selectionUrl()), "../outside.html"));
    QVERIFY(!QFile::exists(s.appDir.filePath("../outside.html")));
  }

  void parseShowsTheTitleAndSavesTheOuterHtml() {
    Session s;
    s.server.setPage("/untitled", "<html><head><title></title></head><body><p>x</body></html>");
    s.window.Parse(qs(s.server.baseUrl() + "/untitled"));
    // An empty title leaves "Racecourse : "; the saved outer HTML has upper-case tags, the closing
    // P added and CR LF appended.
    QCOMPARE(s.window.lblTitle->text(), QStringLiteral("Racecourse : "));
    QCOMPARE(s.window.lblStatus->text(), QStringLiteral("Done"));
    QCOMPARE(fileBytes(s.file("test.html")),
             QByteArray("<HTML><HEAD><TITLE></TITLE></HEAD><BODY><P>x</P></BODY></HTML>\r\n"));
  }

  void parseWaitHandlesEventsAndEndsAtItsTimeLimit() {
    Session s;
    // With a 400 ms limit and a 3 s server delay, Parse must give up at its limit; the 50 ms timer
    // firing proves events were handled while it waited.
    s.window.parseTimeLimitMs = 400;
    demo::FaultSettings slow;
    slow.fault = demo::Fault::Delay;
    slow.delay = 3s;
    s.server.setFault(slow);
    bool ticked = false;
    QTimer::singleShot(50, &s.window, [&] { ticked = true; });
    const auto started = steady_clock::now();
    QVERIFY_THROWS_EXCEPTION(DocumentError, s.window.Parse(qs(s.selectionUrl())));
    QVERIFY(steady_clock::now() - started < 2s);
    QVERIFY(ticked);
    QVERIFY(!QFile::exists(s.file("test.html")));
  }

  // saveFile, through which Parse writes test.html, says why a file could
  // not be written and leaves nothing behind.
  void saveFileIntoAMissingFolderSaysSo() {
    Session s;
    const QString path = s.appDir.filePath("missing/test.html");
    try {
      // Reaching QFAIL means saveFile returned instead of throwing.
      s.window.saveFile(path, "x");
      QFAIL("the write into a missing folder did not fail");
    } catch (const LoadError& e) {
      QCOMPARE(e.kind(), FailureKind::NotSaved);
      QCOMPARE(QString::fromStdString(e.what()),
               "the program's working folder " + s.appDir.filePath("missing") + " is missing");
    }
    QVERIFY(!QFile::exists(path));
  }

  void nestedLeaveRestoresTheNormalPointer() {
    Session s;
    // Two enters are answered by one leave below, which must still restore the idle state.
    s.window.enterBusyState();
    s.window.enterBusyState();
    // The wait cursor shows once the first moment has passed.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // QTRY_VERIFY keeps the event loop running until the delayed wait cursor appears.
    QTRY_VERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    // "Exit" alone stays enabled, so the program can be ended at any moment.
    for (const layout::Placement& p : layout::kMainWindow) {
      const auto* control = s.window.findChild<QWidget*>(QString::fromLatin1(p.name.data(), p.name.size()));
      // Every control in the main window layout must exist, and only cmdExit may be enabled while
      // busy.
      QVERIFY2(control && control->isEnabled() == (p.name == "cmdExit"), p.name.data());
    }
    s.window.leaveBusyState();
    verifyIdle(s.window);
  }
};

}  // namespace placewise

// QTEST_MAIN creates the QApplication and runs each private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(placewise::MeetingFlowsTest)
#include "meeting_flows_test.moc"
