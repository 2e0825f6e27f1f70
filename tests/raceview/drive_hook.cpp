// Test-only automation of the whole program, linked into a twin of the
// program built from the same entry and windows. The program itself reads no
// command line, environment or settings; this twin alone:
//  - points both windows at the service named by PLACEWISE_DRIVEN_BASE_URL
//    as they are built (before the banner step runs),
//  - reports the connection as present (a test machine may have no network
//    interface besides loopback),
//  - takes one command a line on standard input and acts on the windows the
//    way a user does (clicks and double-clicks on the named controls),
//    answering on standard output.
// Commands: agree, download, race N (the Nth row of the race list),
// rows LIST (one "row" line per row, texts tab-separated), label NAME,
// idle (whether every control is enabled and the pointer is normal),
// key SEQUENCE (keys pressed on the main window, such as "Ctrl+R"),
// geometry WINDOW (frmSplash, frmParser or another window's name),
// settle MS, minimise (the main window, and another window takes the
// activation), window (whether the main window is
// minimised and active), close-in MS (closes the main window as its close
// box does, MS from now, printing "closing" then), exit-in MS (clicks
// "Exit" MS from now, printing "exiting" then), exit. Every command but
// exit ends with "ok" or "error ...". "painted frmSplash" and "painted
// frmParser" are printed when each window is first drawn.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"

namespace {

using placewise::frmParser;
using placewise::frmSplash;

void say(const QString& line) {
  std::fputs(qPrintable(line + '\n'), stdout);
  std::fflush(stdout);
}

frmParser* mainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<frmParser*>(w)) return window;
  return nullptr;
}

frmSplash* disclaimer() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<frmSplash*>(w); window && window->isVisible()) return window;
  return nullptr;
}

template <class T>
T* control(const QString& name) {
  frmParser* window = mainWindow();
  return window ? window->findChild<T*>(name) : nullptr;
}

class Driver : public QObject {
 public:
  explicit Driver(QObject* parent) : QObject(parent), input_(STDIN_FILENO, QSocketNotifier::Read, this) {
    connect(&input_, &QSocketNotifier::activated, this, [this] { readInput(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) pointAtService(watched);
    if (event->type() == QEvent::Paint && !splashPainted_ && qobject_cast<frmSplash*>(watched)) {
      splashPainted_ = true;
      say(QStringLiteral("painted frmSplash"));
    }
    if (event->type() == QEvent::Paint && !mainPainted_ && qobject_cast<frmParser*>(watched)) {
      mainPainted_ = true;
      say(QStringLiteral("painted frmParser"));
    }
    return false;
  }

 private:
  // The windows take their base URLs when constructed; this sets them while
  // the constructors add their first controls, before any page is fetched.
  static void pointAtService(QObject* object) {
    const QString base = qEnvironmentVariable("PLACEWISE_DRIVEN_BASE_URL");
    if (base.isEmpty()) return;
    if (auto* window = qobject_cast<frmParser*>(object)) {
      window->serviceBaseUrl = base;
      window->siteBaseUrl = base + QStringLiteral("/site/");
    } else if (auto* splash = qobject_cast<frmSplash*>(object)) {
      splash->siteBaseUrl = base + QStringLiteral("/site/");
    }
  }

  void readInput() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input_.setEnabled(false);
      return;
    }
    pending_.append(buffer, static_cast<qsizetype>(n));
    // A command may process window events (a page load); no further input
    // is read until it is done.
    input_.setEnabled(false);
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
      const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
      pending_.remove(0, end + 1);
      run(line);
    }
    input_.setEnabled(true);
  }

  void run(const QString& line) {
    const QString command = line.section(' ', 0, 0);
    const QString argument = line.section(' ', 1);
    if (command == "agree") click(disclaimer() ? disclaimer()->cmdOK : nullptr);
    else if (command == "download") click(control<QPushButton>("cmdDownload"));
    else if (command == "race") doubleClickRace(argument.toInt());
    else if (command == "rows") printRows(control<QTreeWidget>(argument));
    else if (command == "label") printLabel(control<QLabel>(argument));
    else if (command == "idle") printIdle();
    else if (command == "geometry") printGeometry(argument);
    else if (command == "key") pressKeys(argument);
    else if (command == "settle") settle(argument.toInt());
    else if (command == "minimise") minimise();
    else if (command == "window") printWindowState();
    else if (command == "close-in") closeIn(argument.toInt());
    else if (command == "exit-in") exitIn(argument.toInt());
    else if (command == "exit") click(control<QPushButton>("cmdExit"));
    else say("error unknown command: " + command);
  }

  static void click(QPushButton* button) {
    if (!button) return say("error no such button");
    QTest::mouseClick(button, Qt::LeftButton);
    say("ok");
  }

  static void doubleClickRace(int number) {
    auto* races = control<QTreeWidget>("lstRaceName");
    QTreeWidgetItem* race = races ? races->topLevelItem(number - 1) : nullptr;
    if (!race) return say("error no such race row");
    races->scrollToItem(race);
    QWidget* viewport = races->viewport();
    const QPoint centre = viewport->mapTo(viewport->window(), races->visualItemRect(race).center());
    QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, {}, centre);
    say("ok");
  }

  static void printRows(const QTreeWidget* list) {
    if (!list) return say("error no such list");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList texts;
      for (int column = 0; column < list->columnCount(); ++column) texts << list->topLevelItem(i)->text(column);
      say("row\t" + texts.join('\t'));
    }
    say("ok");
  }

  static void printLabel(const QLabel* label) {
    if (!label) return say("error no such label");
    say("text\t" + label->text());
    say("ok");
  }

  static void printIdle() {
    frmParser* window = mainWindow();
    if (!window) return say("error no main window");
    bool enabled = true;
    for (const QWidget* w : window->findChildren<QWidget*>()) enabled = enabled && w->isEnabled();
    const bool normalPointer = !QApplication::overrideCursor() && window->cursor().shape() == Qt::ArrowCursor;
    say(enabled && normalPointer ? "idle yes" : "idle no");
    say("ok");
  }

  // The outer frame on screen: x y width height.
  static void pressKeys(const QString& keys) {
    frmParser* window = mainWindow();
    if (!window) return say("error no main window");
    // Shortcuts go to the active window; without a window manager none is.
    QApplication::setActiveWindow(window);
    QTest::keySequence(window, QKeySequence(keys));
    say("ok");
  }

  static QWidget* topLevel(const QString& name) {
    if (name == "frmSplash") return disclaimer();
    if (name == "frmParser") return mainWindow();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name && widget->isVisible()) return widget;
    return nullptr;
  }

  static void printGeometry(const QString& name) {
    QWidget* window = topLevel(name);
    if (!window) return say("error no such window");
    const QRect frame = window->frameGeometry();
    say(QString("geometry %1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
    say("ok");
  }

  void minimise() {
    frmParser* window = mainWindow();
    if (!window) return say("error no main window");
    window->showMinimized();
    if (!other_) other_ = new QWidget;
    other_->show();
    other_->activateWindow();
    QTest::qWait(100);
    say("ok");
  }

  static void printWindowState() {
    frmParser* window = mainWindow();
    if (!window) return say("error no main window");
    say(QString("window %1 %2")
            .arg(window->isMinimized() ? "minimised" : "normal", window->isActiveWindow() ? "active" : "inactive"));
    say("ok");
  }

  static void settle(int ms) {
    QTest::qWait(ms);
    say("ok");
  }

  static void closeIn(int ms) {
    frmParser* window = mainWindow();
    if (!window) return say("error no main window");
    QTimer::singleShot(ms, window, [window] {
      say("closing");
      window->close();
    });
    say("ok");
  }

  static void exitIn(int ms) {
    auto* exit = control<QPushButton>("cmdExit");
    if (!exit) return say("error no such button");
    QTimer::singleShot(ms, exit, [exit] {
      say("exiting");
      QTest::mouseClick(exit, Qt::LeftButton);
    });
    say("ok");
  }

  QSocketNotifier input_;
  QWidget* other_ = nullptr;  // lives until the process ends
  QByteArray pending_;
  bool splashPainted_ = false;
  bool mainPainted_ = false;
};

void installDriver() {
  placewise::setConnectionProbe([] { return true; });
  qApp->installEventFilter(new Driver(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)
