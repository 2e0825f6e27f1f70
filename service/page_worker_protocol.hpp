// What the program, the page worker server and a page's worker say to each
// other. The program asks the server for a worker with one message on the
// server's socket: the page's limits and, passed along, one end of a fresh
// socket pair. The server forks a worker on that end, which first sends the
// program a descriptor of its own process (to kill it by, never a reused
// id). Then, on the page's socket, request: the form of the reply (one
// byte), the Content-Type text and the page bytes; reply: a status byte,
// then either the title (UTF-16 code units) and the serialised document
// (UTF-16 code units, or for the saved form code-page bytes) or the reason
// the page was refused. Every length goes first, as 64 bits.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace placewise::worker_protocol {

constexpr std::uint8_t kStarted = 2;
constexpr std::uint8_t kParsed = 0;
constexpr std::uint8_t kRefused = 1;
// The worker passed its processor-time limit.
constexpr std::uint8_t kOutOfTime = 3;

// The forms of a parsed document's reply.
constexpr std::uint8_t kTreeForm = 0;
constexpr std::uint8_t kSavedForm = 1;

// What a page's worker may use, sent with each request for one.
struct PageLimits {
  std::uint64_t processorSeconds = 0;
  std::uint64_t addressSpaceBytes = 0;
};

// Largest page and largest reply either side accepts.
constexpr std::uint64_t kMaxRequestBytes = 64u * 1024u * 1024u;
constexpr std::uint64_t kMaxReplyUnits = 128u * 1024u * 1024u;

// Whole buffers or nothing; false when the other side has gone. Sends never
// raise SIGPIPE.
inline bool sendAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool receiveAll(int fd, void* data, std::size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, at, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends a length and its bytes (or code units) to a message being built:
// each side sends its whole message at once, so the other wakes once.
template <class Char>
void appendPiece(std::string& message, std::basic_string_view<Char> piece) {
  const std::uint64_t length = piece.size();
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(piece.data()), piece.size() * sizeof(Char));
}

inline bool receiveLength(int fd, std::uint64_t& length, std::uint64_t max) {
  return receiveAll(fd, &length, sizeof length) && length <= max;
}

template <class Char>
bool receivePiece(int fd, std::basic_string<Char>& piece, std::uint64_t max) {
  std::uint64_t length = 0;
  if (!receiveLength(fd, length, max)) return false;
  piece.resize(static_cast<std::size_t>(length));
  return receiveAll(fd, piece.data(), piece.size() * sizeof(Char));
}

// One message of `size` bytes with the descriptor `fd` passed along.
inline bool sendWithDescriptor(int socket, const void* data, std::size_t size, int fd) {
  iovec piece{const_cast<void*>(data), size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent;
  do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(size);
}

// One message of exactly `size` bytes and the descriptor passed with it
// (close-on-exec); -1 when the other side has gone or sent anything else.
inline int receiveWithDescriptor(int socket, void* data, std::size_t size) {
  iovec piece{data, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  const cmsghdr* header = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  if (got == static_cast<ssize_t>(size) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return fd;
  ::close(fd);
  return -1;
}

}  // namespace placewise::worker_protocol
