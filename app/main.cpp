// The program's entry: one copy at a time (a second start brings the
// running copy's window forward and ends), then the disclaimer window,
// which loads the main window during its banner step. However the program
// ends, it ends at once, without tearing the windows down, after removing
// its lock and socket.
#include <QApplication>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <iostream>
#include <memory>

#include "app/banner_view.hpp"
#include "app/frmParser.hpp"
#include "app/window_chances.hpp"
#include "app/frmSplash.hpp"
#include "app/program_end.hpp"
#include "app/program_style.hpp"
#include "app/program_folders.hpp"
#include "app/single_instance.hpp"
#include "app/system_end.hpp"
#include "app/window_fit.hpp"
#include "record/record_store.hpp"
#include "service/settings.hpp"
#include "service/window_places.hpp"
#include "service/working_folder.hpp"

int main(int argc, char** argv) {
  placewise::configureBrowserEngine();
  QApplication app(argc, argv);
  placewise::useProgramStyle();
  // The desktop entry's name, so desktops match the window to its entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("placewise"));

  // A lock held by a running copy ends this one; a copy that crashed leaves
  // a lock whose process is gone, which is taken over. The age of a lock
  // says nothing: a copy may run for days. A lock that cannot be made at all
  // (no writable folder) does not keep the program from starting; something
  // other than a lock file in its place that cannot be removed does.
  if (!placewise::clearLockPath(QFile::encodeName(placewise::instanceLockPath()).toStdString(), std::cerr)) {
    QMessageBox::critical(nullptr, QStringLiteral("Placewise"),
                          QStringLiteral("Placewise cannot start: %1 is in the way of its lock file and cannot be "
                                         "removed. Remove it and start Placewise again.")
                              .arg(placewise::instanceLockPath()));
    return 1;
  }
  QLockFile instance(placewise::instanceLockPath());
  instance.setStaleLockTime(0);
  if (!placewise::becomeRunningCopy(instance, placewise::showRequestSocketPath())) return 0;

  std::unique_ptr<placewise::frmParser> mainWindow;
  QPointer<placewise::frmSplash> splash;

  // A second start: the disclaimer while it is up, else the main window
  // comes forward. Before either exists the program is still starting and
  // shows its window anyway; once the main window has gone it is ending.
  placewise::ShowRequestServer showRequests([&] {
    if (splash && splash->isVisible()) {
      placewise::bringToFront(splash);
      return true;
    }
    if (!mainWindow) return true;
    if (!mainWindow->isVisible()) return false;
    placewise::bringToFront(mainWindow.get());
    return true;
  });
  showRequests.listen(placewise::showRequestSocketPath());
  placewise::setEndSteps([&] {
    showRequests.close();
    instance.unlock();
  });

  // Ended by the system: the main window (loaded, or already shown) closes
  // the normal way, which removes the working files, and the program ends
  // there and then, even while only the disclaimer is up.
  placewise::SystemEndWatch systemEnd([&] {
    if (mainWindow) mainWindow->close();
    placewise::endProgramAtOnce();
  });

  const placewise::Settings settings = placewise::readSettings(placewise::settingsFiles(), std::cerr);
  placewise::rememberWindowPlacesIn(placewise::windowPlacesFile());
  QApplication::processEvents();
  const auto loadMainWindow = [&mainWindow, &settings]() -> placewise::frmParser& {
    if (mainWindow) return *mainWindow;
    mainWindow = std::make_unique<placewise::frmParser>(settings);
    const placewise::RecordSettings record = placewise::readRecordSettings(placewise::settingsFiles(), std::cerr);
    mainWindow->recording.file = record.file.value_or(placewise::defaultRecordFile());
    placewise::useChancesOf(mainWindow->recording.file);
    if (record.enabled) mainWindow->startRecording(mainWindow->recording.file);
    return *mainWindow;
  };
  splash = new placewise::frmSplash(loadMainWindow, settings);
  splash->showAndLoad();
  // The last window closed (the close box, Alt+F4) has removed the working
  // files; the program ends there, not after a step that was waiting.
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] { placewise::endProgramAtOnce(); });
  QApplication::exec();
  placewise::endProgramAtOnce();
  return 0;
}
