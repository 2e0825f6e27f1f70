// Program folders: the plain choices, made once, in the window's strings.
#include "app/program_folders.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <iostream>
#include <optional>

#include "service/working_folder.hpp"

namespace placewise {

namespace {

QString fromPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

const std::optional<std::filesystem::path>& userFolder() {
  static const std::optional<std::filesystem::path> folder =
      privateUserFolder(UserFolders::fromEnvironment(), std::cerr);
  return folder;
}

// The user's private folder; the working folder when there is none.
QString instanceFolder() { return userFolder() ? fromPath(*userFolder()) : workingFolder(); }

}  // namespace

QString workingFolder() {
  static const QString folder = fromPath(chooseWorkingFolder(
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), userFolder()));
  return folder;
}

QString instanceLockPath() { return QDir(instanceFolder()).filePath(QStringLiteral("placewise.lock")); }

QString showRequestSocketPath() { return QDir(instanceFolder()).filePath(QStringLiteral("placewise.socket")); }

}  // namespace placewise
