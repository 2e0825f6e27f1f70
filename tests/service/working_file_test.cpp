// Working files are written whole or not at all, beside the target.
#include "service/working_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace placewise {
namespace {

namespace fs = std::filesystem;

class WorkingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("placewise-working-file-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
};

TEST_F(WorkingFile, ReplacesAnOldLongerFile) {
  write(dir_ / "access.html", std::string(5000, 'o'));
  ASSERT_TRUE(replaceFileWhole(dir_ / "access.html", "new\r\n"));
  EXPECT_EQ(read(dir_ / "access.html"), "new\r\n");
  EXPECT_EQ(entries(), 1u);
}

// A link planted at the working file's name is replaced; its target is
// left as it was.
TEST_F(WorkingFile, ReplacesALinkInsteadOfWritingThroughIt) {
  write(dir_ / "elsewhere", "keep");
  fs::create_symlink(dir_ / "elsewhere", dir_ / "test.html");
  ASSERT_TRUE(replaceFileWhole(dir_ / "test.html", "page"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "test.html"));
  EXPECT_EQ(read(dir_ / "test.html"), "page");
  EXPECT_EQ(read(dir_ / "elsewhere"), "keep");
}

TEST_F(WorkingFile, FailuresLeaveTheOldStateAndNoTemporaryFile) {
  fs::create_directory(dir_ / "folder.html");
  EXPECT_FALSE(replaceFileWhole(dir_ / "folder.html", "x"));
  EXPECT_FALSE(replaceFileWhole(dir_ / "missing" / "test.html", "x"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.html"));
  EXPECT_EQ(entries(), 1u);
}

// A disk that fills part-way through the write (here a file size limit):
// the old file stays whole instead of being cut at the limit.
TEST_F(WorkingFile, AWriteCutShortKeepsTheOldFile) {
  const std::string old(3000, 'o');
  write(dir_ / "test.html", old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto handler = signal(SIGXFSZ, SIG_IGN);
  const rlimit small{4096, saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = replaceFileWhole(dir_ / "test.html", std::string(6859, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(read(dir_ / "test.html"), old);
  EXPECT_EQ(entries(), 1u);
}

// The reason a punter reads: the disk or the program's working folder, in
// plain words, and never the working file's own name.
TEST_F(WorkingFile, FailureReasonsNameTheDiskOrTheWorkingFolder) {
  const fs::path folder = "/home/punter/placewise";
  struct Case {
    int error;
    const char* says;
  } cases[] = {
      {ENOSPC, "the disk is full"},
      {EACCES, "the program's working folder /home/punter/placewise cannot be written"},
      {EROFS, "the program's working folder /home/punter/placewise is on a disk that cannot be written"},
      {ENOENT, "the program's working folder /home/punter/placewise is missing"},
      {EFBIG, "the disk space allowed to this user is used up"},
      {EIO, "the program's working folder /home/punter/placewise cannot be written ("},
  };
  for (const Case& c : cases) {
    const std::string reason = workingFileFailure({c.error, std::generic_category()}, folder);
    EXPECT_TRUE(reason.starts_with(c.says)) << c.error << ": " << reason;
  }
  std::error_code error;
  EXPECT_FALSE(replaceFileWhole(dir_ / "missing" / "test.html", "x", error));
  EXPECT_EQ(workingFileFailure(error, dir_ / "missing"),
            "the program's working folder " + (dir_ / "missing").string() + " is missing");
}

}  // namespace
}  // namespace placewise
