// One descriptor, one look at it, one read loop that stops a byte past the
// limit.
#include "service/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace placewise {
namespace {

constexpr std::size_t kReadStep = 64 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileRead refused(FileRefusal refusal, std::string& bytes, int error = 0, bool folder = false) {
  bytes.clear();
  return {refusal, error, folder};
}

// Reads to the end of the file, but no further than a byte past `limit`,
// so that a file grown since it was looked at still shows as too large.
// Starts with room for one byte more than the file held: reading on to its
// end then needs no larger buffer, and a read that fills less than that
// room with the whole of what the file held has met its end, so no further
// read is needed to find it.
FileRead readToEnd(int fd, std::size_t expected, std::size_t limit, std::string& bytes) {
  bytes.resize(std::min(expected, limit) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > limit) return refused(FileRefusal::TooLarge, bytes);
      bytes.resize(std::min(limit, have + kReadStep) + 1);
    }
    const std::size_t room = bytes.size() - have;
    const ssize_t n = ::read(fd, bytes.data() + have, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refused(FileRefusal::Unreadable, bytes, errno);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have == expected && static_cast<std::size_t>(n) < room) break;
  }
  if (have > limit) return refused(FileRefusal::TooLarge, bytes);
  bytes.resize(have);
  return {};
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  return readRegularFile(path.c_str(), limit, bytes);
}

FileRead readRegularFile(const char* path, std::size_t limit, std::string& bytes) {
  const Descriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    const int error = errno;
    return refused(error == ENOENT || error == ENOTDIR ? FileRefusal::NotFound : FileRefusal::Unreadable, bytes,
                   error);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return refused(FileRefusal::Unreadable, bytes, errno);
  if (!S_ISREG(status.st_mode)) return refused(FileRefusal::NotRegularFile, bytes, 0, S_ISDIR(status.st_mode));
  if (static_cast<unsigned long long>(status.st_size) > limit) return refused(FileRefusal::TooLarge, bytes);
  return readToEnd(file.get(), static_cast<std::size_t>(status.st_size), limit, bytes);
}

}  // namespace placewise
