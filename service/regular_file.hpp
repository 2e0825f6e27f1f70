// Whole files read within a size limit, regular files only. The file is
// opened without blocking (a FIFO with no writer would otherwise wait for
// ever) and looked at through the open descriptor, so what is read is what
// was looked at, even when the path is swapped for something else meanwhile.
#pragma once

#include <cstddef>
#include <filesystem>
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

}  // namespace placewise
