// Program folders: the plain choice, made once, in the window's strings.
#include "app/program_folders.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <iostream>

#include "service/working_folder.hpp"

namespace placewise {

QString workingFolder() {
  // The folder is chosen on the first call only, from the application's directory and the user
  // folders in the environment; chooseWorkingFolder writes its messages to standard error.
  static const QString folder = [] {
    // Paths cross into std::filesystem in the local file-name encoding and come back through
    // decodeName.
    const std::filesystem::path programFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    return QFile::decodeName(
        chooseWorkingFolder(programFolder, UserFolders::fromEnvironment(), std::cerr).c_str());
  }();
  return folder;
}

QString instanceLockPath() {
  return QFile::decodeName(instanceLockFile(QFile::encodeName(workingFolder()).toStdString()).c_str());
}

QString showRequestSocketPath() { return QDir(workingFolder()).filePath(QStringLiteral("placewise.socket")); }

}  // namespace placewise
