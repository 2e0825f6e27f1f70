// One descriptor, one look at it, one read loop that stops a byte past the
// limit.
#include "service/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// Opens `path` without waiting on it and looks at what was opened: a
// regular file of at most `limit` bytes, else the refusal. The descriptor
// is -1 when refused.
int openRegularFile(const char* path, std::size_t limit, FileRead& refusal, std::size_t& size) {
  std::string none;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    refusal = refused(error == ENOENT || error == ENOTDIR ? FileRefusal::NotFound : FileRefusal::Unreadable, none, error);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) refusal = refused(FileRefusal::Unreadable, none, errno);
  else if (!S_ISREG(status.st_mode)) refusal = refused(FileRefusal::NotRegularFile, none, 0, S_ISDIR(status.st_mode));
  else if (static_cast<unsigned long long>(status.st_size) > limit) refusal = refused(FileRefusal::TooLarge, none);
  if (refusal.refusal == FileRefusal::None) {
    size = static_cast<std::size_t>(status.st_size);
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  return readRegularFile(path.c_str(), limit, bytes);
}

FileRead readRegularFile(const char* path, std::size_t limit, std::string& bytes) {
  FileRead refusal;
  std::size_t size = 0;
  const Descriptor file(openRegularFile(path, limit, refusal, size));
  if (file.get() < 0) {
    bytes.clear();
    return refusal;
  }
  return readToEnd(file.get(), size, limit, bytes);
}

RegularFileStream::RegularFileStream(const char* path, std::size_t limit) : limit_(limit) {
  std::size_t size = 0;
  fd_ = openRegularFile(path, limit, opening_, size);
}

RegularFileStream::~RegularFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFileStream::read(char* into, std::size_t room) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("the file cannot be read: ") + std::strerror(errno));
    have_ += static_cast<std::size_t>(n);
    if (have_ > limit_) throw std::runtime_error("the file has grown past its size limit");
    return static_cast<std::size_t>(n);
  }
}

}  // namespace placewise
