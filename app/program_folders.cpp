// Program folders: the plain choice, made once, in the window's strings.
#include "app/program_folders.hpp"

#include <sys/un.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstddef>
#include <iostream>

#include "service/working_folder.hpp"

namespace placewise {

QString workingFolder() {
  static const QString folder = [] {
    const std::filesystem::path programFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    return QFile::decodeName(
        chooseWorkingFolder(programFolder, UserFolders::fromEnvironment(), std::cerr).c_str());
  }();
  return folder;
}

QString instanceLockPath() {
  return QFile::decodeName(instanceLockFile(QFile::encodeName(workingFolder()).toStdString()).c_str());
}

namespace {

// The longest path a local socket address holds, its closing zero aside.
constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

}  // namespace

QString showRequestSocketPath(const QString& folder, const std::function<QString()>& privateFolder) {
  const QString besideLock = QDir(folder).filePath(QStringLiteral("placewise.socket"));
  if (static_cast<std::size_t>(QFile::encodeName(besideLock).size()) <= kLongestSocketPath) return besideLock;
  const QByteArray key =
      QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(folder)), QCryptographicHash::Sha256).toHex().left(16);
  return QDir(privateFolder()).filePath(QStringLiteral("placewise-%1.socket").arg(QString::fromLatin1(key)));
}

// The runtime folder is the user's own (mode 0700); without XDG_RUNTIME_DIR
// the toolkit makes one and warns, so it is asked for only when needed.
QString showRequestSocketPath() {
  return showRequestSocketPath(workingFolder(),
                               [] { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); });
}

}  // namespace placewise
