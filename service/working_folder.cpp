// Choosing the working folder and making the per-user one private.
#include "service/working_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace placewise {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Unlike the cache and home paths below, the runtime folder must already exist as a folder, not
// merely look absolute.
bool isAbsoluteFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && path.front() == '/' && std::filesystem::is_directory(path, error);
}

[[noreturn]] void cannotUse(const std::filesystem::path& folder, const std::string& why) {
  throw std::runtime_error("working files: cannot use " + folder.string() + ": " + why);
}

}  // namespace

UserFolders UserFolders::fromEnvironment() {
  return {environmentValue("XDG_RUNTIME_DIR"), environmentValue("XDG_CACHE_HOME"), environmentValue("HOME")};
}

std::filesystem::path perUserFolder(const UserFolders& user) {
  // Example: a runtimeDir of "run/user/1000" (relative) is passed over, an empty cacheHome too,
  // and a home of "/home/u" gives /home/u/.cache/placewise.
  if (isAbsoluteFolder(user.runtimeDir)) return std::filesystem::path(user.runtimeDir) / "placewise";
  if (!user.cacheHome.empty() && user.cacheHome.front() == '/')
    return std::filesystem::path(user.cacheHome) / "placewise";
  if (!user.home.empty() && user.home.front() == '/') return std::filesystem::path(user.home) / ".cache/placewise";
  return {};
}

bool canCreateFileIn(const std::filesystem::path& folder) {
  // mkstemp makes the probe under a fresh name, so an existing file is never taken or removed.
  std::string probe = (folder / ".placewise-write-test-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

void makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // Only the parents are made with the library's default mode; the folder itself comes from mkdir
  // with 0700, and EEXIST lets an existing entry go on to the checks below.
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) cannotUse(folder, error.message());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) cannotUse(folder, std::strerror(errno));
  // Opened without following a link, so the checks and the mode change
  // apply to the folder itself, not to whatever a link points at.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) cannotUse(folder, errno == ELOOP || errno == ENOTDIR ? "not a folder" : std::strerror(errno));
  struct stat info {};
  // The owner is read from the opened descriptor, and the mode is changed only when this user owns
  // it; the descriptor is closed before either failure throws.
  const bool owned = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
  const bool modeSet = owned && ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!owned) cannotUse(folder, "owned by another user");
  if (!modeSet) cannotUse(folder, "cannot set its mode to 0700");
}

std::filesystem::path chooseWorkingFolder(const std::filesystem::path& programFolder, const UserFolders& user,
                                          std::ostream& errors) {
  // Each fallback below writes its reason to errors and returns the program folder, so the caller
  // always gets a path.
  if (canCreateFileIn(programFolder)) return programFolder;
  const std::filesystem::path folder = perUserFolder(user);
  if (folder.empty()) {
    errors << "working files: " << programFolder.string()
           << " is not writable and neither XDG_RUNTIME_DIR nor HOME is set\n";
    return programFolder;
  }
  try {
    makePrivateFolder(folder);
    return folder;
  } catch (const std::runtime_error& e) {
    // The message already names the folder and the reason, as cannotUse builds it.
    errors << e.what() << '\n';
    return programFolder;
  }
}

std::filesystem::path instanceLockFile(const std::filesystem::path& workingFolder) {
  return workingFolder / "placewise.lock";
}

bool clearLockPath(const std::filesystem::path& lockFile, std::ostream& errors) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(lockFile, error);
  // Nothing there, or nothing to be seen: making the lock decides.
  if (error || status.type() == fs::file_type::not_found) return true;
  // A file_size failure sets error and returns the largest uintmax_t, so this size test fails and
  // the next line does not try a removal.
  if (status.type() == fs::file_type::regular && fs::file_size(lockFile, error) <= kLargestLockFile && !error)
    return true;
  // fs::remove deletes a link itself rather than its target, and fails on a folder that has
  // entries.
  if (!error && fs::remove(lockFile, error)) return true;
  errors << "placewise: " << lockFile.string() << " is not the program's lock file and cannot be removed"
         << (error ? ": " + error.message() : std::string()) << '\n';
  return false;
}

}  // namespace placewise
