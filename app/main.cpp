// The program's entry: one copy at a time, then the disclaimer window, which
// loads the main window during its banner step.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <memory>
#include <unistd.h>

#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"

namespace {

// The user's runtime folder when there is one, else the temporary folder,
// shared by all users, where the name carries the user's id.
QString lockPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(QStringLiteral("placewise.lock"));
  return QDir(QDir::tempPath()).filePath(QStringLiteral("placewise-%1.lock").arg(getuid()));
}

}  // namespace

int main(int argc, char** argv) {
  // The browser view's sandbox cannot start as root.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);

  // A lock held by a running copy ends this one; a copy that crashed leaves
  // a lock whose process is gone, which is taken over. The age of a lock
  // says nothing: a copy may run for days. A lock that cannot be made at all
  // (no writable folder) does not keep the program from starting.
  QLockFile instance(lockPath());
  instance.setStaleLockTime(0);
  if (!instance.tryLock(0) && instance.error() == QLockFile::LockFailedError) return 0;

  QApplication::processEvents();
  std::unique_ptr<placewise::frmParser> mainWindow;
  const auto loadMainWindow = [&mainWindow]() -> placewise::frmParser& {
    if (!mainWindow) mainWindow = std::make_unique<placewise::frmParser>();
    return *mainWindow;
  };
  auto* splash = new placewise::frmSplash(loadMainWindow);
  splash->loadStep();
  splash->show();
  return QApplication::exec();
}
