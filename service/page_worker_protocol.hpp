// What the program and a page worker say to each other over their socket.
// Request: the Content-Type text and the page bytes. Reply: a status byte,
// then either the title and the serialised document (UTF-16 code units) or
// the reason the page was refused. Every length goes first, as 64 bits.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace placewise::worker_protocol {

constexpr std::uint8_t kParsed = 0;
constexpr std::uint8_t kRefused = 1;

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

}  // namespace placewise::worker_protocol
