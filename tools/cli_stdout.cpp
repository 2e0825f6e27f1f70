// std::cout over write(2), keeping the first failure's errno.
#include "tools/cli_stdout.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace placewise {

// The old buffer is kept for the destructor to restore; isatty is asked once, here.
StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(this)), toTerminal_(::isatty(STDOUT_FILENO) == 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::~StandardOutput() {
  drain();
  std::cout.rdbuf(previous_);
}

int StandardOutput::finish() {
  drain();
  return failure_;
}

bool StandardOutput::drain() {
  const char* next = pbase();
  // A short write loops on from the bytes written; EINTR or a zero return retries, and any other
  // error stops it and stays in failure_.
  while (failure_ == 0 && next < pptr()) {
    const ssize_t written = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
    if (written > 0) next += written;
    else if (written < 0 && errno != EINTR) failure_ = errno;
  }
  // Resetting the put area empties the buffer even when it was not written, which is how output
  // after a failure is dropped.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return failure_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // drain left the buffer empty, so the character that did not fit has room.
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  const std::streamsize put = std::streambuf::xsputn(text, count);
  if (toTerminal_ && std::memchr(text, '\n', static_cast<std::size_t>(count))) drain();
  return put;
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

}  // namespace placewise
