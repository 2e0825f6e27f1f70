// The main window: its first state, its race labels, the clean-up of the
// working files, the website button and the resize rules.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <functional>

#include "app/frmParser.hpp"
#include "app/layout.hpp"
#include "app_test_support.hpp"
#include "tests/support/window_paints.hpp"

using namespace placewise;
using namespace placewise::testing;

namespace {

const QStringList kWorkingFiles = {"access.html", "test.html", "iFrame_page.html", "adsbase.html"};

struct ColumnCase {
  const char* list;
  QStringList headers;
  QList<float> widths;  // twips
};

// Pixel sizes are compared within one pixel: twips are rounded to pixels
// when set and read back from pixels.
void verifyTwips(int pixels, float twips, const char* what) {
  const int expected = layout::toPixels(twips);
  QVERIFY2(std::abs(pixels - expected) <= 1,
           qPrintable(QString("%1: %2 px, expected %3 px").arg(what).arg(pixels).arg(expected)));
}

void resizeOuter(frmParser& w, float widthTwips, float heightTwips) {
  const QSize frame = w.frameGeometry().size() - w.size();
  w.resize(layout::toPixels(widthTwips) - frame.width(), layout::toPixels(heightTwips) - frame.height());
  QCoreApplication::processEvents();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void firstState() {
    frmParser w;
    QCOMPARE(w.windowTitle(), QString("Orvane Placewise"));
    const ColumnCase cases[] = {
        {"lstRaces", {"#.", "Form", "Horse Name", "Jockey", "Weight", "Barrier"}, {500, 1000, 3000, 2200, 800, 700}},
        {"lstRaceName", {"link", "Race #.", "Time", "Track Name", "Length"}, {0, 1000, 1200, 4800, 1200}},
        {"lstResults", {"Tip", "Horse Name", "Win"}, {500, 2500, 800}},
    };
    for (const ColumnCase& c : cases) {
      auto* list = w.findChild<QTreeWidget*>(c.list);
      QVERIFY2(list, c.list);
      QCOMPARE(list->topLevelItemCount(), 0);
      QCOMPARE(list->columnCount(), c.headers.size());
      QVERIFY(!list->rootIsDecorated());
      QVERIFY(!list->isSortingEnabled());
      QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
      for (int i = 0; i < c.headers.size(); ++i) {
        QCOMPARE(list->headerItem()->text(i), c.headers[i]);
        QCOMPARE(list->isColumnHidden(i), c.widths[i] == 0);
        if (c.widths[i] > 0) QCOMPARE(list->columnWidth(i), layout::toPixels(c.widths[i]));
      }
    }
    QVERIFY(w.pgBar->isHidden());
    QCOMPARE(w.pgBar->minimum(), 0);
    for (const layout::Placement& p : layout::kMainWindow) {
      QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(p.name.data(), p.name.size()));
      QVERIFY2(control, p.name.data());
      QCOMPARE(control->geometry(), layout::toPixels(p.rect));
    }
  }

  // Frame1 covers cmdPrevious, and lstRaces covers both frames beneath it:
  // hiding a covered control changes nothing on screen.
  void coveredControlsStayCovered() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QWidget* covered : {(QWidget*)w.cmdPrevious, (QWidget*)w.fraStatus, (QWidget*)w.fraSetup}) {
      const QImage shown = w.grab(covered->geometry()).toImage();
      covered->hide();
      const QImage hidden = w.grab(covered->geometry()).toImage();
      covered->show();
      QVERIFY2(shown == hidden, qPrintable(covered->objectName()));
    }
  }

  // A race label's caption shows whole once set, however long it is.
  void raceLabelsShowTheirWholeCaption() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const std::pair<QLabel*, QString> captions[] = {{w.lblMeeting, "Meeting: Moonee"},
                                                    {w.lblTrackName, "TrackName: MOONEE VALLEY "},
                                                    {w.lblRaceTime, "Time: 13:55"},
                                                    {w.lblRaceLength, "Length: 2400m"},
                                                    {w.lblRaceNumber, "10"}};
    for (const auto& [label, caption] : captions) {
      const QPoint place = label->pos();
      label->setText(caption);
      QTRY_VERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
      QCOMPARE(label->pos(), place);
    }
  }

  // The heading's free area is the window's own background, not a patch.
  void headingOnTheWindowBackground() {
    frmParser w;
    const QImage heading = w.picHeading->pixmap().toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(heading.width() - 1, heading.height() - 1)})
      QCOMPARE(heading.pixelColor(corner), w.palette().color(QPalette::Window));
  }

  // The busy state disables the heading with every other control, and it
  // keeps its look: a disabled picture is not greyed.
  void headingKeepsItsLookWhenDisabled() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage enabled = w.picHeading->grab().toImage();
    w.enterBusyState();
    QVERIFY(!w.picHeading->isEnabled());
    QCOMPARE(w.picHeading->grab().toImage(), enabled);
    w.leaveBusyState();
  }

  // A quick action in the busy state redraws, in one paint, what it changed
  // and the controls whose look changed, not every control; once the first
  // moment has passed the busy look is drawn.
  void busyStateRedrawsWhatChanged() {
    frmParser w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lstRaceName->setFocus();
    QTest::qWait(20);
    testing::PaintCounter label(w.lblTrackName), meetingTips(w.cmdMeetingTips), download(w.cmdDownload), web(w.cmdWeb);
    w.enterBusyState();
    w.lblTrackName->setText(QStringLiteral("TrackName: changed"));
    new QTreeWidgetItem(w.lstRaceName, QStringList{"m1", "1"});  // "Meeting Tips" ends enabled
    w.leaveBusyState();
    QTRY_COMPARE(label.paints, 1);
    QCOMPARE(meetingTips.paints, 1);
    QCOMPARE(download.paints, 0);
    QCOMPARE(web.paints, 0);

    w.enterBusyState();
    QTRY_VERIFY(download.paints > 0);
    QVERIFY(!w.cmdDownload->isEnabled());
    w.leaveBusyState();
  }

  // The focus given back where it was within the first moment of the busy
  // state redraws nothing; the focus moved elsewhere is told to the list
  // that lost it, which redraws.
  void busyStateFocusChangesTold() {
    frmParser w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lstRaces->setFocus();
    QTest::qWait(20);
    testing::PaintCounter rows(w.lstRaces->viewport());
    w.enterBusyState();
    w.leaveBusyState(w.lstRaces);
    QTest::qWait(50);
    QCOMPARE(rows.paints, 0);
    QVERIFY(w.lstRaces->hasFocus());

    w.enterBusyState();
    w.leaveBusyState(w.lstResults);
    QTRY_VERIFY(rows.paints > 0);
    QVERIFY(w.lstResults->hasFocus());
  }

  // A list's column headers draw the same after a row is selected, the
  // current cell moves to another column, or the rows are emptied and
  // filled again, and are not redrawn for them; a change to what they show
  // redraws them.
  void listHeadersRedrawnOnlyForTheirChanges() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTreeWidget* list = w.lstRaces;
    const auto fill = [list](int rows) {
      for (int i = 1; i <= rows; ++i)
        new QTreeWidgetItem(list, QStringList{QString::number(i), "x1", "Runner " + QString::number(i), "J", "55", "3"});
    };
    fill(5);
    QCoreApplication::processEvents();
    const struct {
      const char* change;
      std::function<void()> make;
      bool redrawn;
    } cases[] = {
        {"a row selected", [&] { list->setCurrentItem(list->topLevelItem(2)); }, false},
        {"the current cell moved to another column",
         [&] { list->setCurrentIndex(list->model()->index(2, 3)); }, false},
        {"the rows emptied and filled again", [&] { list->clear(); fill(5); }, false},
        {"a label changed", [&] { list->headerItem()->setText(1, "Figures"); }, true},
        {"a column resized", [&] { list->header()->resizeSection(2, list->header()->sectionSize(2) + 20); }, true},
        {"the only row selected, so its whole column", [&] { list->clear(); fill(1); list->setCurrentItem(list->topLevelItem(0)); }, true},
    };
    for (const auto& c : cases) {
      QCoreApplication::processEvents();
      const QImage before = list->header()->grab().toImage();
      PaintCounter header(list->header()->viewport());
      c.make();
      QTest::qWait(20);
      QVERIFY2((header.paints > 0) == c.redrawn, c.change);
      if (!c.redrawn) QVERIFY2(list->header()->grab().toImage() == before, c.change);
    }
  }

  // A list emptied and filled again within the first moment of the busy
  // state keeps its scroll bar and its column headers where they were; one
  // left empty loses its scroll bar when the moment ends.
  void busyStateKeepsScrollBarsOfListsFilledAgain() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTreeWidget* list = w.lstRaces;
    const auto fill = [list] {
      for (int i = 1; i <= 30; ++i) new QTreeWidgetItem(list, QStringList{QString::number(i)});
    };
    fill();
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QTest::qWait(20);
    const QRect rowsArea = list->viewport()->geometry();
    PaintCounter header(list->header()->viewport());

    w.enterBusyState();
    list->clear();
    QCoreApplication::processEvents();
    fill();
    w.leaveBusyState();
    QTest::qWait(20);
    QVERIFY(list->verticalScrollBar()->isVisible());
    QCOMPARE(list->viewport()->geometry(), rowsArea);
    QCOMPARE(header.paints, 0);
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    w.enterBusyState();
    list->clear();
    QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
    w.leaveBusyState();
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }

  // A cell holding the non-breaking-space mark shows as an empty cell does,
  // while the list keeps the stored text for the tip engine.
  void nonBreakingSpaceMarkShowsBlank() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* marked = new QTreeWidgetItem(w.lstRaces, QStringList{"1", "\\~", "NAME"});
    auto* empty = new QTreeWidgetItem(w.lstRaces, QStringList{"1", "", "NAME"});
    QCoreApplication::processEvents();
    const auto cell = [&](QTreeWidgetItem* item) {
      return w.lstRaces->viewport()->grab(w.lstRaces->visualItemRect(item)).toImage();
    };
    QCOMPARE(cell(marked), cell(empty));
    QCOMPARE(marked->text(1), QString("\\~"));
  }

  // A cell too narrow for its text gives the whole text as a tooltip.
  void cutCellTextAsTooltip() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const struct {
      QString text;
      QString tooltip;
    } cases[] = {{"10 scratched", "10 scratched"}, {"1", ""}, {"\\~", ""}};
    for (const auto& c : cases) {
      w.lstRaces->clear();
      auto* row = new QTreeWidgetItem(w.lstRaces, QStringList{c.text, "x"});
      const QPoint at = w.lstRaces->visualItemRect(row).topLeft() + QPoint(5, 3);
      QHelpEvent help(QEvent::ToolTip, at, w.lstRaces->viewport()->mapToGlobal(at));
      QCoreApplication::sendEvent(w.lstRaces->viewport(), &help);
      QTRY_COMPARE(QToolTip::text(), c.tooltip);
    }
  }

  void cleanUp_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("filesPresent");
    QTest::newRow("Exit, all four files") << "click Exit" << true;
    QTest::newRow("Exit, no files") << "click Exit" << false;
    QTest::newRow("Return on Exit") << "Return on Exit" << true;
    QTest::newRow("keypad Enter on Exit") << "Enter on Exit" << true;
    QTest::newRow("close box, all four files") << "close box" << true;
    QTest::newRow("close box, no files") << "close box" << false;
  }
  void cleanUp() {
    QFETCH(QString, how);
    QFETCH(bool, filesPresent);
    const bool byExit = how != "close box";
    SeamReset reset;
    QTemporaryDir folder;
    int ends = 0;
    setProgramEnder([&] { ++ends; });
    frmParser w;
    w.appFolder = folder.path();
    if (filesPresent)
      for (const QString& name : kWorkingFiles) writeFile(folder.filePath(name), "x");
    writeFile(folder.filePath("keep.html"), "mine");
    w.show();
    w.cmdExit->setFocus();
    if (how == "click Exit")
      QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    else if (how == "Return on Exit")
      QTest::keyClick(w.cmdExit, Qt::Key_Return);
    else if (how == "Enter on Exit")
      QTest::keyClick(w.cmdExit, Qt::Key_Enter, Qt::KeypadModifier);
    else
      w.close();
    for (const QString& name : kWorkingFiles) QVERIFY2(!QFile::exists(folder.filePath(name)), qPrintable(name));
    QVERIFY(QFile::exists(folder.filePath("keep.html")));
    QCOMPARE(ends, byExit ? 1 : 0);
  }

  void websiteButton() {
    SeamReset reset;
    QStringList opened;
    setBrowserOpener([&](const QString& url) { opened << url; });
    frmParser w;
    w.siteBaseUrl = "http://127.0.0.1:9/site/";
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const struct {
      const char* action;
      std::function<void()> act;
      bool opens;
    } cases[] = {
        {"right click", [&] { QTest::mouseClick(w.cmdWeb, Qt::RightButton); }, false},
        {"Space", [&] { w.cmdWeb->setFocus(); QTest::keyClick(w.cmdWeb, Qt::Key_Space); }, false},
        {"Enter", [&] { w.cmdWeb->setFocus(); QTest::keyClick(w.cmdWeb, Qt::Key_Return); }, false},
        {"left click", [&] { QTest::mouseClick(w.cmdWeb, Qt::LeftButton); }, true},
    };
    for (const auto& c : cases) {
      opened.clear();
      c.act();
      QCOMPARE(opened, c.opens ? QStringList{"http://127.0.0.1:9/site/horseracingtips.html"} : QStringList{});
    }
  }

  // The design size is the smallest the window takes: below it the right
  // column's buttons and the tips list would fall outside it.
  void designSizeIsTheSmallest() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize design(layout::toPixels(layout::kClientWidth), layout::toPixels(layout::kClientHeight));
    QCOMPARE(w.minimumSize(), design);
    w.resize(600, 400);
    QCOMPARE(w.size(), design);
    // A windowing system that ignores the size hints shrinks it all the same:
    // the window puts itself back, unless the system shrinks it again at once.
    const auto shrinkTo = [&](QSize size) {
      w.windowHandle()->setGeometry(QRect(w.windowHandle()->position(), size));
      QCoreApplication::processEvents();
    };
    shrinkTo({600, 400});
    QTRY_COMPARE(w.size(), design);
    shrinkTo({620, 410});
    QTest::qWait(100);
    QCOMPARE(w.size(), QSize(620, 410));
    QTest::qWait(500);
    shrinkTo({640, 420});
    QTRY_COMPARE(w.size(), design);
  }

  // The date box's list ends with the command entry while it is open only:
  // choosing it keeps the chosen date and reports the command, a date is a
  // choice as before, and the entries stay the filled ones.
  void dateBoxCommandEntry() {
    const struct {
      const char* name;
      int row;  // -1 closes the list with Escape
      int selections, commands, selected;
    } cases[] = {
        {"command entry", 3, 0, 1, 1},
        {"a date", 0, 1, 0, 0},
        {"closed with Escape", -1, 0, 0, 1},
    };
    for (const auto& c : cases) {
      DropDownList box;
      box.setCommandEntry("Earlier dates");
      box.addEntry("14/03/2026");
      box.addEntry("13/03/2026");
      box.setListIndex(1);
      QSignalSpy selections(&box, &DropDownList::selectionMade);
      QSignalSpy commands(&box, &DropDownList::commandChosen);
      box.show();
      box.showPopup();
      QAbstractItemView* list = box.view();
      QCOMPARE(list->model()->rowCount(), 4);
      QCOMPARE(list->model()->index(3, 0).data().toString(), QString("Earlier dates"));
      if (c.row >= 0) {
        list->setCurrentIndex(list->model()->index(c.row, 0));
        QTest::keyClick(list, Qt::Key_Return);
      } else {
        QTest::keyClick(list, Qt::Key_Escape);
      }
      QTRY_COMPARE(box.count(), 2);
      QCOMPARE(box.itemText(1), QString("13/03/2026"));
      QCOMPARE(box.currentIndex(), c.selected);
      QVERIFY2(selections.size() == c.selections, c.name);
      QVERIFY2(commands.size() == c.commands, c.name);
    }
  }

  // "Download Previous Race Meetings" stays under its frame and in the tab
  // order; the other ways to it click the button, so the busy state, which
  // disables it, refuses them too.
  void earlierDatesRefusedWhileBusy() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QList<QWidget*> tabOrder;
    for (QWidget* next = w.nextInFocusChain(); next != &w; next = next->nextInFocusChain())
      if (next->focusPolicy() & Qt::TabFocus) tabOrder << next;
    QVERIFY(tabOrder.contains(w.cmdPrevious));
    QCOMPARE(w.cmdPrevious->geometry(), layout::toPixels(layout::designOf("cmdPrevious")));
    QSignalSpy clicks(w.cmdPrevious, &QPushButton::clicked);
    QObject::disconnect(w.cmdPrevious, &QPushButton::clicked, &w, nullptr);
    w.enterBusyState();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(clicks.size(), 0);
    w.leaveBusyState();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(clicks.size(), 1);
  }

  // Rows are the text's height and some padding, and each list keeps its
  // design height and scrolls to the last row of a 24-runner field.
  void rowsHaveRoomAndListsScroll() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QTreeWidget* list : {w.lstRaceName, w.lstRaces, w.lstResults}) {
      const int designHeight = list->height();
      for (int i = 1; i <= 24; ++i)
        new QTreeWidgetItem(list, QStringList{QString::number(i), QString::number(i), "Runner " + QString::number(i)});
      QCoreApplication::processEvents();
      const int rowHeight = list->visualItemRect(list->topLevelItem(0)).height();
      QVERIFY2(rowHeight >= list->fontMetrics().height() + 3,
               qPrintable(QString("%1: rows %2 px high").arg(list->objectName()).arg(rowHeight)));
      list->scrollToBottom();
      QCoreApplication::processEvents();
      const QRect last = list->visualItemRect(list->topLevelItem(23));
      QVERIFY2(last.height() == rowHeight && last.top() >= 0 && last.bottom() < list->viewport()->height(),
               qPrintable(list->objectName()));
      QCOMPARE(list->height(), designHeight);
    }
  }

  // On a scaled screen the heading is painted at the screen's pixel ratio,
  // not enlarged from a picture of the window's own pixels.
  void headingAtTheScreensPixelRatio() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPixmap heading = w.picHeading->pixmap();
    QCOMPARE(heading.devicePixelRatio(), w.devicePixelRatioF());
    QCOMPARE(heading.deviceIndependentSize().toSize(), w.picHeading->size());
  }

  void resizeArithmetic() {
    QVERIFY(layout::isSmallWindow(12825, 9136));
    QVERIFY(layout::isSmallWindow(12826, 9135));
    QVERIFY(!layout::isSmallWindow(12826, 9136));
    const layout::ColumnWidths widths = layout::largeWindowWidths(15000, 8655);
    QCOMPARE(widths.column, 6045.0f);
    QCOMPARE(widths.web, 2922.5f);
    const struct {
      float outerHeight;
      layout::LargeHeights expected;
    } cases[] = {
        {12000, {5485, 3735, 9715, 10190}},   // T = 3735
        {10085, {3570, 1820, 7800, 8275}},    // T just above 1815
        {10079, {3564, 1815, 7800, 8280}},    // T = 1814: design places
        {9600, {3085, 1815, 7800, 8280}},
    };
    for (const auto& c : cases) {
      const layout::LargeHeights h = layout::largeWindowHeights({c.outerHeight, 1405, 2895, 1215, 375, 375, 5880});
      QCOMPARE(h.lstRaces, c.expected.lstRaces);
      QCOMPARE(h.lstResults, c.expected.lstResults);
      QCOMPARE(h.cmdWebTop, c.expected.cmdWebTop);
      QCOMPARE(h.cmdExitTop, c.expected.cmdExitTop);
    }
  }

  void resizeRules() {
    frmParser w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    struct Expect {
      float rightWidth, webWidth, racesHeight, tipsHeight, webTop, exitTop;
    };
    const struct {
      const char* name;
      float outerWidth, outerHeight;
      Expect expect;
    } steps[] = {
        {"design size", 12705, 8730, {3855, 1815, 2775, 1815, 7800, 8280}},
        {"wide but not tall", 15000, 9135, {3855, 1815, 2775, 1815, 7800, 8280}},
        {"large, T below 1815", 15000, 9600, {6045, 2922.5, 3085, 1815, 7800, 8280}},
        {"large, T at least 1815", 15000, 12000, {6045, 2922.5, 5485, 3735, 9715, 10190}},
        {"restored after maximising", 12705, 8730, {3855, 1815, 2775, 1815, 7800, 8280}},
    };
    for (const auto& s : steps) {
      resizeOuter(w, s.outerWidth, s.outerHeight);
      const Expect& e = s.expect;
      for (QWidget* right : {(QWidget*)w.cmdDownload, (QWidget*)w.Frame3, (QWidget*)w.Frame1, (QWidget*)w.cmdExit,
                             (QWidget*)w.lstResults})
        verifyTwips(right->width(), e.rightWidth, s.name);
      verifyTwips(w.cmdWeb->width(), e.webWidth, s.name);
      verifyTwips(w.lstRaces->height(), e.racesHeight, s.name);
      verifyTwips(w.lstResults->height(), e.tipsHeight, s.name);
      verifyTwips(w.cmdWeb->y(), e.webTop, s.name);
      verifyTwips(w.cmdExit->y(), e.exitTop, s.name);
      verifyTwips(w.cmdWeb->x(), 8760, s.name);
      // "Meeting Tips" follows "Website", 200 twips right of it.
      verifyTwips(w.cmdMeetingTips->x(), 8760 + e.webWidth + 200, s.name);
      verifyTwips(w.cmdMeetingTips->y(), e.webTop, s.name);
      verifyTwips(w.cmdMeetingTips->width(), e.webWidth, s.name);
      verifyTwips(w.lstRaceName->width(), 8655, s.name);
      verifyTwips(w.picHeading->width(), 12705, s.name);
    }
    // Back at the design size every control is at its design place again.
    for (const layout::Placement& p : layout::kMainWindow) {
      const QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(p.name.data(), p.name.size()));
      QCOMPARE(control->geometry(), layout::toPixels(p.rect));
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
