// The program's entry: one copy at a time, then the disclaimer window, which
// loads the main window during its banner step.
#include <QApplication>
#include <QLockFile>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"
#include "app/program_folders.hpp"
#include "service/settings.hpp"

int main(int argc, char** argv) {
  // The browser view's sandbox cannot start as root.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  // The desktop entry's name, so desktops match the window to its entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("placewise"));

  // A lock held by a running copy ends this one; a copy that crashed leaves
  // a lock whose process is gone, which is taken over. The age of a lock
  // says nothing: a copy may run for days. A lock that cannot be made at all
  // (no writable folder) does not keep the program from starting.
  QLockFile instance(placewise::instanceLockPath());
  instance.setStaleLockTime(0);
  if (!instance.tryLock(0) && instance.error() == QLockFile::LockFailedError) return 0;

  const placewise::Settings settings = placewise::readSettings(placewise::settingsFiles(), std::cerr);
  QApplication::processEvents();
  std::unique_ptr<placewise::frmParser> mainWindow;
  const auto loadMainWindow = [&mainWindow, &settings]() -> placewise::frmParser& {
    if (!mainWindow) mainWindow = std::make_unique<placewise::frmParser>(settings);
    return *mainWindow;
  };
  auto* splash = new placewise::frmSplash(loadMainWindow, settings);
  splash->loadStep();
  splash->show();
  return QApplication::exec();
}
