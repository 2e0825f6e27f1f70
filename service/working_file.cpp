// POSIX calls: mkstemp makes the temporary file (exclusively, owner-only),
// rename replaces the directory entry at the target in one step. An
// existing file is swapped out rather than renamed over: ext4 writes a
// file's data out to the disk, and waits for it, when the file is renamed
// over another (a guard for programs that do not sync), which made each
// race view wait a third of a millisecond for a working file that needs no
// such guarantee.
#include "service/working_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace placewise {
namespace {

// A write that makes no progress is taken as a full disk.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

// Puts the new file in the place of an existing one in one step and removes
// the old one, now under the temporary name. False when there is nothing to
// swap, the file system cannot swap, or the target is a folder (swapped back).
bool swapIn(const char* temporary, const char* target) {
  if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE) != 0) return false;
  if (::unlink(temporary) == 0) return true;
  ::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE);
  return false;
}

}  // namespace

bool replaceFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ignored;
  return replaceFileWhole(path, bytes, ignored);
}

bool replaceFileWhole(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
  error.clear();
  if (path.filename().empty()) {
    error = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  // A hidden name beside the target, so it is never taken for a working file.
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = lastError();
    return false;
  }
  const bool written = writeAll(fd, bytes);
  if (!written) error = lastError();
  const bool closed = ::close(fd) == 0;  // a delayed write error shows here
  if (written && !closed) error = lastError();
  if (written && closed && (swapIn(temporary.c_str(), path.c_str()) || std::rename(temporary.c_str(), path.c_str()) == 0))
    return true;
  if (written && closed) error = lastError();
  ::unlink(temporary.c_str());
  return false;
}

std::string workingFileFailure(const std::error_code& error, const std::filesystem::path& folder) {
  const std::string named = "the program's working folder " + folder.string();
  switch (static_cast<std::errc>(error.value())) {
    case std::errc::no_space_on_device: return "the disk is full";
    case std::errc::read_only_file_system: return named + " is on a disk that cannot be written";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted: return named + " cannot be written";
    case std::errc::no_such_file_or_directory: return named + " is missing";
    default: break;
  }
  // A quota, or a limit on the size of the user's files.
  if (error.value() == EDQUOT || error.value() == EFBIG) return "the disk space allowed to this user is used up";
  return named + " cannot be written (" + error.message() + ")";
}

}  // namespace placewise
