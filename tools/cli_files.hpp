// Saved pages as placewise-cli reads them: regular files only, no larger
// than a fetched page may be, read whole.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace placewise {

// A page that cannot be read or fetched; what() says which and why.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the file at `path`. Refuses anything but a regular file (a
// FIFO, a device such as /dev/zero, a directory) without waiting on it, and
// a file of more than `limit` bytes, even one that grows while it is read.
std::string readPageFile(const std::string& path, std::size_t limit);
// The same into `bytes`, whose storage is kept for the next file.
void readPageFile(const std::string& path, std::size_t limit, std::string& bytes);

// Throws the SourceError that says why the file at `path` was refused, if
// it was; `limit` is the size limit it was opened with.
struct FileRead;
void checkOpened(const std::string& path, const FileRead& read, std::size_t limit);

}  // namespace placewise
