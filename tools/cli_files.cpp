// The file is opened without blocking (a FIFO with no writer would wait for
// ever) and checked through its open descriptor, so what is read is what was
// checked.
#include "tools/cli_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace placewise {
namespace {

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

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw SourceError("cannot read " + path + ": " + why);
}

}  // namespace

std::string readPageFile(const std::string& path, std::size_t limit) {
  std::string bytes;
  readPageFile(path, limit, bytes);
  return bytes;
}

void readPageFile(const std::string& path, std::size_t limit, std::string& bytes) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) refuse(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) refuse(path, std::strerror(errno));
  if (S_ISDIR(status.st_mode)) refuse(path, "is a directory");
  if (!S_ISREG(status.st_mode)) refuse(path, "not a regular file");
  if (static_cast<unsigned long long>(status.st_size) > limit) refuse(path, "larger than " + sizeText(limit));
  // One byte more than the file holds: reading on to its end then needs no
  // larger buffer.
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > limit) refuse(path, "larger than " + sizeText(limit));
      bytes.resize(std::min(limit + 1, have + 65536));
    }
    const ssize_t n = ::read(file.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(path, std::strerror(errno));
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) refuse(path, "larger than " + sizeText(limit));
  bytes.resize(have);
}

}  // namespace placewise
