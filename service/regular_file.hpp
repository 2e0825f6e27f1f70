// Whole files read within a size limit, regular files only. The file is
// opened without blocking (a FIFO with no writer would otherwise wait for
// ever) and looked at through the open descriptor, so what is read is what
// was looked at, even when the path is swapped for something else meanwhile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace placewise {

// Why a file was not read.
enum class FileRefusal {
  None,            // read whole
  NotFound,        // no such file, or a folder on its path is not a folder
  NotRegularFile,  // a folder, a FIFO, a device, a socket
  TooLarge,        // more bytes than the limit, even if it grew while read
  Unreadable,      // could not be opened or read: permissions, I/O
};

struct FileRead {
  FileRefusal refusal = FileRefusal::None;
  int error = 0;        // the system's error number for NotFound and Unreadable
  bool folder = false;  // NotRegularFile: the path names a folder
};

// The bytes of the regular file at `path` into `bytes`, whose storage is
// kept for the next file; `bytes` is left empty when the file is refused.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes);
// The same for a path as the system takes it, with no path object made
// (one for each of many saved pages adds up).
FileRead readRegularFile(const char* path, std::size_t limit, std::string& bytes);

// A regular file read a piece at a time, opened and looked at as
// readRegularFile does: for a file too large to hold whole at once.
class RegularFileStream {
 public:
  RegularFileStream(const char* path, std::size_t limit);
  ~RegularFileStream();
  RegularFileStream(const RegularFileStream&) = delete;
  RegularFileStream& operator=(const RegularFileStream&) = delete;

  // Why the file cannot be read; refusal None when it can.
  const FileRead& opening() const { return opening_; }
  // Up to `room` bytes of the file; 0 at its end. Throws std::runtime_error
  // when a read fails or the file has grown past the limit.
  std::size_t read(char* into, std::size_t room);

 private:
  int fd_ = -1;
  FileRead opening_;
  std::size_t limit_, have_ = 0;
};

}  // namespace placewise
