// Where the program keeps its working files and its single-copy lock: the
// folder it runs from when the user can create files there (a build folder,
// an unpacked copy), otherwise a private folder of the user's, so that a
// program installed under /usr works for an ordinary user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace placewise {

// The environment the choice depends on, apart so tests can give their own.
struct UserFolders {
  std::string runtimeDir;  // $XDG_RUNTIME_DIR
  std::string cacheHome;   // $XDG_CACHE_HOME
  std::string home;        // $HOME

  static UserFolders fromEnvironment();
};

// placewise/ in the user's runtime folder when it names an existing absolute
// folder, else in the user's cache folder ($XDG_CACHE_HOME when absolute,
// else ~/.cache); empty when neither is known.
std::filesystem::path perUserFolder(const UserFolders& user);

// Whether a new file can be made in `folder`: one is created and removed.
bool canCreateFileIn(const std::filesystem::path& folder);

// Creates `folder` (and missing parents) or takes the existing one, which
// must be a real folder, not a link, owned by this user; either way its mode
// ends as 0700. Throws std::runtime_error saying why it cannot be used.
void makePrivateFolder(const std::filesystem::path& folder);

// The program folder when a file can be created in it; else the per-user
// folder, made private. When that cannot be had either, the reason goes to
// `errors` and the program folder is kept (its writes then fail, and each
// action passes over them as it passes over any failed write).
std::filesystem::path chooseWorkingFolder(const std::filesystem::path& programFolder, const UserFolders& user,
                                          std::ostream& errors);

// The single-copy lock: one copy of the program per working folder, since
// two copies sharing one would overwrite each other's files.
std::filesystem::path instanceLockFile(const std::filesystem::path& workingFolder);

// Readies the lock file's path for the lock. Only a regular file of at most
// kLargestLockFile bytes is taken as a lock: a link (to /dev/zero, say), a
// pipe, a device or a folder under that name would hang or fool the lock,
// so it is removed for the lock to be made again. False, with the reason in
// `errors`, when such an entry cannot be removed (a folder with files in it
// is never emptied).
bool clearLockPath(const std::filesystem::path& lockFile, std::ostream& errors);
inline constexpr std::uintmax_t kLargestLockFile = 4096;

}  // namespace placewise
