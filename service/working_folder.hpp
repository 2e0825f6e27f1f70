// Where the program keeps its working files: the folder it runs from when
// the user can create files there (a build folder, an unpacked copy),
// otherwise a private folder of the user's, so that a program installed
// under /usr works for an ordinary user. The single-copy lock and the
// running copy's socket always live in that private folder: one copy runs
// per user, whatever folder it runs from.
#pragma once

#include <filesystem>
#include <optional>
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

// The per-user folder, made private; nothing, with the reason on `errors`,
// when it cannot be had.
std::optional<std::filesystem::path> privateUserFolder(const UserFolders& user, std::ostream& errors);

// The program folder when a file can be created in it; else the private
// user folder. Without one the program folder is kept: its writes then
// fail, and each action passes over them as over any failed write.
std::filesystem::path chooseWorkingFolder(const std::filesystem::path& programFolder,
                                          const std::optional<std::filesystem::path>& userFolder);

}  // namespace placewise
