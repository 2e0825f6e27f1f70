// The program's entry: one copy at a time (a second start brings the
// running copy's window forward and ends), then the disclaimer window,
// which loads the main window during its banner step.
#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <iostream>
#include <memory>

#include "app/banner_view.hpp"
#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"
#include "app/program_folders.hpp"
#include "app/single_instance.hpp"
#include "app/system_end.hpp"
#include "record/record_store.hpp"
#include "service/settings.hpp"

int main(int argc, char** argv) {
  placewise::configureBrowserEngine();
  QApplication app(argc, argv);
  // The desktop entry's name, so desktops match the window to its entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("placewise"));

  // A lock held by a running copy ends this one; a copy that crashed leaves
  // a lock whose process is gone, which is taken over. The age of a lock
  // says nothing: a copy may run for days. A lock that cannot be made at all
  // (no writable folder) does not keep the program from starting.
  QLockFile instance(placewise::instanceLockPath());
  instance.setStaleLockTime(0);
  if (!placewise::becomeRunningCopy(instance, placewise::showRequestSocketPath())) return 0;

  std::unique_ptr<placewise::frmParser> mainWindow;
  QPointer<placewise::frmSplash> splash;

  // A second start: the disclaimer while it is up, else the main window
  // comes forward. Before either exists the program is still starting and
  // shows its window anyway; once the main window has gone it is ending.
  placewise::ShowRequestServer showRequests([&] {
    if (splash) {
      if (splash->isVisible()) placewise::bringToFront(splash);
      return true;
    }
    if (!mainWindow) return true;
    if (!mainWindow->isVisible()) return false;
    placewise::bringToFront(mainWindow.get());
    return true;
  });
  showRequests.listen(placewise::showRequestSocketPath());

  // Ended by the system: the main window closes the normal way, which
  // removes the working files, and the event loop ends even while only the
  // disclaimer is up (or before the loop has started).
  placewise::SystemEndWatch systemEnd([&] {
    if (mainWindow) mainWindow->close();
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });

  const placewise::Settings settings = placewise::readSettings(placewise::settingsFiles(), std::cerr);
  QApplication::processEvents();
  const auto loadMainWindow = [&mainWindow, &settings]() -> placewise::frmParser& {
    if (mainWindow) return *mainWindow;
    mainWindow = std::make_unique<placewise::frmParser>(settings);
    const placewise::RecordSettings record = placewise::readRecordSettings(placewise::settingsFiles(), std::cerr);
    mainWindow->recordFile = record.file.value_or(placewise::defaultRecordFile());
    if (record.enabled) mainWindow->startRecording(mainWindow->recordFile);
    return *mainWindow;
  };
  splash = new placewise::frmSplash(loadMainWindow, settings);
  splash->loadStep();
  splash->show();
  return QApplication::exec();
}
