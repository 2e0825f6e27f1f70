// Every window and dialog of the program's own opens inside the screen's
// available area, every control whole and on the screen; run on screens of
// several sizes at several scales (see CMakeLists.txt). And a window opens
// again at the size, place and splitter positions it closed with, but
// never off the screen.
#include <QAbstractButton>
#include <QScreen>
#include <QSplitter>
#include <QtTest>
#include <functional>

#include "app/frmParser.hpp"
#include "app/window_fit.hpp"
#include "service/window_places.hpp"
#include "window_fixtures.hpp"

using namespace placewise;
using namespace placewise::testing;

namespace {

bool insideScrolledArea(const QWidget* widget, const QWidget* window) {
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
    if (w->objectName() == QLatin1String("qt_scrollarea_viewport")) return true;
  return false;
}

// Whether some of the control is cut off by one of the widgets it lies in.
bool isCut(const QWidget* control, const QWidget* window) {
  for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    const QRect inside(control->mapTo(w, QPoint(0, 0)), control->size());
    if (!w->rect().contains(inside)) return true;
    if (w == window) break;
  }
  return false;
}

// A control of the window's own, not a part of one (a view's scroll bars,
// a tab widget's pages).
bool isControl(const QWidget* widget) {
  return !widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"));
}

void verifyInsideScreen(QWidget* window) {
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  // A record window is looked at once it shows the record it reads off the
  // window thread: what the read brings may change its layout.
  if (const auto* record = qobject_cast<const RecordWindow*>(window)) QTRY_VERIFY(!record->isBusy());
  const QRect available = window->screen()->availableGeometry();
  const QString name = window->objectName();
  QVERIFY2(available.contains(window->frameGeometry()),
           qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                          .arg(name)
                          .arg(window->frameGeometry().x())
                          .arg(window->frameGeometry().y())
                          .arg(window->frameGeometry().width())
                          .arg(window->frameGeometry().height())
                          .arg(available.width())
                          .arg(available.height())));
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!isControl(control) || !control->isVisibleTo(window) || insideScrolledArea(control, window)) continue;
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    QVERIFY2(!isCut(control, window), qPrintable(name + ": cut: " + control->objectName()));
    QVERIFY2(available.contains(onScreen), qPrintable(name + ": off the screen: " + control->objectName()));
  }
}

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsAndDialogsFitTheScreen() {
    QTemporaryDir folder;
    const std::filesystem::path file = smallRecord(folder);
    struct Case {
      const char* name;
      std::function<QWidget*(QWidget* record)> open;
    } cases[] = {
        {"record window", [](QWidget* record) { return record; }},
        {"recorded race", [&](QWidget* record) { return new RecordRaceDialog(firstRecordedRace(file), record); }},
        {"result entry", [&](QWidget* record) { return new ResultEntryDialog(file, firstRecordedRace(file), record); }},
        {"meeting tips", [](QWidget*) { return meetingTipsWindow().release(); }},
    };
    for (const Case& c : cases) {
      auto* record = new RecordWindow(file);
      QWidget* window = c.open(record);
      verifyInsideScreen(window);
      if (QTest::currentTestFailed()) qWarning() << c.name;
      if (window != record) delete window;
      delete record;
      if (QTest::currentTestFailed()) return;
    }
  }

  // The main window's breakdown of the race on view opens over the main
  // window but inside the screen, whatever the main window's size.
  void ratingBreakdownFitsTheScreen() {
    frmParser main;
    main.show();
    main.showRatingBreakdown();
    auto* breakdown = main.findChild<QWidget*>(QStringLiteral("frmRatingBreakdown"));
    QVERIFY(breakdown);
    verifyInsideScreen(breakdown);
  }

  // Closed at a size and a splitter position, a window opens at them
  // again; a place remembered off the screen, or larger than it, is moved
  // and shrunk into it.
  void placesAreRememberedButNeverOffTheScreen() {
    QTemporaryDir folder;
    const std::filesystem::path record = smallRecord(folder), places = folder.filePath("windows.json").toStdString();
    rememberWindowPlacesIn(places);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QSize size;
    {
      RecordWindow window(record);
      size = window.minimumSizeHint() + QSize(10, 10);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      window.resize(size);
      QCoreApplication::processEvents();
      window.splRecord->setSizes({window.splRecord->height() - 100, 100});
      window.hide();
    }
    RecordWindow again(record);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), size);
    QCOMPARE(again.splRecord->sizes().last(), std::max(100, again.tabRecord->minimumSizeHint().height()));
    again.hide();

    writeWindowPlaces(places, {{"frmRecord", {available.right() + 500, -900, 30000, 20000, {}}}});
    rememberWindowPlacesIn(places);
    RecordWindow far(record);
    verifyInsideScreen(&far);
    rememberWindowPlacesIn(std::nullopt);
  }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
