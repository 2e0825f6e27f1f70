// Saved pages go through the bounded regular-file reader; its refusals
// become the command line's messages.
#include "tools/cli_files.hpp"

#include <cstring>

#include "service/regular_file.hpp"

namespace placewise {
namespace {

// A limit of whole mebibytes is shown in MiB, and any other in bytes. For example, 8388608 gives
// "8 MiB", while 1000000 gives "1000000 bytes".
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// It never returns, which is why the cases in checkOpened need no break.
[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw SourceError("cannot read " + path + ": " + why);
}

}  // namespace

std::string readPageFile(const std::string& path, std::size_t limit) {
  std::string bytes;
  readPageFile(path, limit, bytes);
  return bytes;
}

// The file is read into the caller's string, so its storage can be reused from file to file.
void readPageFile(const std::string& path, std::size_t limit, std::string& bytes) {
  checkOpened(path, readRegularFile(path.c_str(), limit, bytes), limit);
}

void checkOpened(const std::string& path, const FileRead& read, std::size_t limit) {
  // FileRefusal::None returns without throwing. NotFound and Unreadable share one message, taken
  // from the errno value kept in read.error.
  switch (read.refusal) {
    case FileRefusal::None:
      return;
    case FileRefusal::NotRegularFile:
      refuse(path, read.folder ? "is a directory" : "not a regular file");
    case FileRefusal::TooLarge:
      refuse(path, "larger than " + sizeText(limit));
    case FileRefusal::NotFound:
    case FileRefusal::Unreadable:
      refuse(path, std::strerror(read.error));
  }
}

}  // namespace placewise
