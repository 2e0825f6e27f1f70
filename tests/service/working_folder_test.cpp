// The working folder: the program's own when writable, else the user's
// private folder under the runtime or the cache folder.
#include "service/working_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace placewise {
namespace {

namespace fs = std::filesystem;

// Gives the permission bits together with the setuid, setgid and sticky bits (07777) of the path
// itself, because lstat does not follow a link; a missing path gives 0, which no expected mode
// equals.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Fixture with a fresh temp root holding a writable "program" folder and a "runtime" folder; every
// user folder in the tests lies under this root, so nothing else on the machine is touched.
class WorkingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "placewise-folders-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "runtime");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A program folder no one can create a file in, whoever runs the test.
  fs::path unwritableProgramFolder() const { return root_ / "not-there" / "bin"; }

  fs::path root_;
};

TEST_F(WorkingFolder, WritableProgramFolderIsKept) {
  std::ostringstream errors;
  const UserFolders user{(root_ / "runtime").string(), "", ""};
  // A writable program folder comes back unchanged, and the folder being empty afterwards shows
  // that the writability probe removes its file.
  EXPECT_EQ(chooseWorkingFolder(root_ / "program", user, errors), root_ / "program");
  EXPECT_TRUE(fs::is_empty(root_ / "program"));  // the probe file is gone
  // No per-user folder is created when the program folder can be used.
  EXPECT_FALSE(fs::exists(root_ / "runtime/placewise"));
  EXPECT_EQ(errors.str(), "");
}

// The runtime folder is preferred; an empty or missing runtime folder falls back to the cache
// folder, and relative runtime and cache paths are passed over for .cache under home.
TEST_F(WorkingFolder, UnwritableProgramFolderGivesAPrivatePerUserFolder) {
  const std::string runtime = (root_ / "runtime").string();
  const std::string cache = (root_ / "cache").string();
  const std::string home = (root_ / "home").string();
  struct Case {
    const char* name;
    UserFolders user;
    fs::path expected;
  } cases[] = {
      {"runtime folder", {runtime, cache, home}, root_ / "runtime/placewise"},
      {"no runtime folder: cache folder", {"", cache, home}, root_ / "cache/placewise"},
      {"runtime folder missing: cache folder", {(root_ / "gone").string(), cache, home}, root_ / "cache/placewise"},
      {"relative runtime and cache: home's cache", {"runtime", "cache", home}, root_ / "home/.cache/placewise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream errors;
    EXPECT_EQ(chooseWorkingFolder(unwritableProgramFolder(), c.user, errors), c.expected);
    // Every chosen folder must have mode 0700, including one this very call created.
    EXPECT_EQ(modeOf(c.expected), 0700u);
    EXPECT_EQ(errors.str(), "");
  }
}

TEST_F(WorkingFolder, ExistingFolderIsMadePrivate) {
  // The folder is made writable by everyone first, so the check below shows that an existing
  // folder's mode is tightened to 0700, not only set at creation.
  fs::create_directories(root_ / "runtime/placewise");
  ::chmod((root_ / "runtime/placewise").c_str(), 0777);
  std::ostringstream errors;
  EXPECT_EQ(chooseWorkingFolder(unwritableProgramFolder(), {(root_ / "runtime").string(), "", ""}, errors),
            root_ / "runtime/placewise");
  EXPECT_EQ(modeOf(root_ / "runtime/placewise"), 0700u);
}

TEST_F(WorkingFolder, FolderThatIsNotTheUsersOwnIsRefused) {
  // A link in the folder's place, pointing at a folder elsewhere.
  fs::create_directories(root_ / "elsewhere");
  ::chmod((root_ / "elsewhere").c_str(), 0755);
  // The link itself sits at runtime/placewise; refusing it makes chooseWorkingFolder return the
  // program folder and say why.
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "runtime/placewise");
  std::ostringstream errors;
  const fs::path program = unwritableProgramFolder();
  EXPECT_EQ(chooseWorkingFolder(program, {(root_ / "runtime").string(), "", ""}, errors), program);
  EXPECT_NE(errors.str().find("not a folder"), std::string::npos) << errors.str();
  // The link's target keeps its 0755, so no mode was changed through the link.
  EXPECT_EQ(modeOf(root_ / "elsewhere"), 0755u);

  // The rest needs a folder owned by someone else, which only root can arrange with chown; other
  // runners skip it after the link checks above.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  fs::remove(root_ / "runtime/placewise");
  fs::create_directories(root_ / "runtime/placewise");
  // The recreated folder is a real folder and exists, but is handed to another user and group id,
  // so it must be refused for its owner alone.
  ASSERT_EQ(::chown((root_ / "runtime/placewise").c_str(), 65534, 65534), 0);
  std::ostringstream othersErrors;
  EXPECT_EQ(chooseWorkingFolder(program, {(root_ / "runtime").string(), "", ""}, othersErrors), program);
  EXPECT_NE(othersErrors.str().find("owned by another user"), std::string::npos) << othersErrors.str();
}

TEST_F(WorkingFolder, NoUserFolderKnownKeepsTheProgramFolderAndSaysWhy) {
  std::ostringstream errors;
  const fs::path program = unwritableProgramFolder();
  // With no runtime, cache or home folder given, no private folder can be chosen: the unwritable
  // program folder comes back, and the errors say it is not writable.
  EXPECT_EQ(chooseWorkingFolder(program, {"", "", ""}, errors), program);
  EXPECT_NE(errors.str().find("is not writable"), std::string::npos);
}

// Only a small regular file is taken as the lock; anything else under its
// name is removed so the lock can be made, and what cannot be removed is said.
TEST_F(WorkingFolder, LockPathHoldsOnlyARegularFile) {
  // make builds whatever sits at the lock path; usable is what clearLockPath must return; kept is
  // whether anything is left at the path afterwards.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool usable, kept;
  } cases[] = {
      {"nothing there", [](const fs::path&) {}, true, false},
      {"a lock file", [](const fs::path& p) { std::ofstream(p) << "12345\nplacewise\nhost\n"; }, true, true},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true, false},
      {"a link to a lock file",
       [](const fs::path& p) {
         // A lock-sized regular file reached through a link: the link is not a regular file
         // itself, so it is removed even though what it points at would pass.
         std::ofstream(p.string() + ".real") << "1\n";
         fs::create_symlink(p.string() + ".real", p);
       },
       true, false},
      {"a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, true, false},
      {"an empty folder", [](const fs::path& p) { fs::create_directory(p); }, true, false},
      {"a file larger than a lock",
       [](const fs::path& p) { std::ofstream(p) << std::string(kLargestLockFile + 1, 'x'); }, true, false},
      {"a folder with a file in it",
       [](const fs::path& p) {
         // A folder with a file inside cannot be removed as a single entry, so this is the one
         // case where the path stays unusable and must be reported.
         fs::create_directory(p);
         std::ofstream(p / "keep") << "data";
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path lock = root_ / "program" / "placewise.lock";
    c.make(lock);
    std::ostringstream errors;
    EXPECT_EQ(clearLockPath(lock, errors), c.usable);
    // symlink_status looks at the entry itself, so a link left at the path counts as kept even
    // when its target is gone.
    EXPECT_EQ(fs::exists(fs::symlink_status(lock)), c.kept);
    // Errors are written exactly when the path stays unusable; removals that succeed say nothing.
    EXPECT_EQ(errors.str().empty(), c.usable) << errors.str();
    if (!c.usable) {
      EXPECT_NE(errors.str().find(lock.string()), std::string::npos);
    }
    // Clears the lock path, folders included, before the next case builds something there.
    fs::remove_all(lock);
  }
}

}  // namespace
}  // namespace placewise
