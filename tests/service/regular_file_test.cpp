// The bounded regular-file reader: what it reads, and what it refuses
// without waiting on it.
#include "service/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace placewise {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::size_t kLimit = 100;

TEST(RegularFile, ReadsRegularFilesWithinTheLimitAndRefusesTheRest) {
  std::string pattern = (fs::temp_directory_path() / "placewise-regular-file-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  };
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path locked = write("locked", "secret");
  fs::permissions(locked, fs::perms::none);
  struct Case {
    const char* name;
    fs::path path;
    FileRefusal refusal;
    std::string bytes;
    int error = 0;
    bool folder = false;
  } cases[] = {
      {"regular file", write("page", "<HTML>\r\n\0x"s), FileRefusal::None, "<HTML>\r\n\0x"s},
      {"empty file", write("empty", ""), FileRefusal::None, ""},
      {"at the limit", write("full", std::string(kLimit, 'a')), FileRefusal::None, std::string(kLimit, 'a')},
      {"a byte over the limit", write("over", std::string(kLimit + 1, 'a')), FileRefusal::TooLarge, ""},
      {"folder", folder, FileRefusal::NotRegularFile, "", 0, true},
      {"FIFO with no writer", fifo, FileRefusal::NotRegularFile, ""},
      {"device", "/dev/zero", FileRefusal::NotRegularFile, ""},
      {"missing", folder / "missing", FileRefusal::NotFound, "", ENOENT},
      {"a file on the way", folder / "page" / "below", FileRefusal::NotFound, "", ENOTDIR},
      {"no read permission", locked, FileRefusal::Unreadable, "", EACCES},
  };
  std::string bytes = "left from an earlier file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permissions do not hold for root.
    if (c.path == locked && ::geteuid() == 0) continue;
    const FileRead read = readRegularFile(c.path, kLimit, bytes);
    EXPECT_EQ(read.refusal, c.refusal);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.folder, c.folder);
    EXPECT_EQ(bytes, c.bytes);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace placewise
