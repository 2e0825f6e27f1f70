// Standard output through a buffer of the tipper's own, written with
// write(2), so that the reason of a failed write (a full disk, /dev/full)
// is known when the run ends rather than lost inside the C library. A
// terminal gets each line as it is ended, as the C library gives it.
#pragma once

#include <array>
#include <streambuf>

namespace placewise {

class StandardOutput : public std::streambuf {
 public:
  // Becomes std::cout's buffer until destroyed.
  StandardOutput();
  ~StandardOutput() override;
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes what is buffered; the errno of the first write that failed, 0
  // when every byte was written. Output after a failure is dropped.
  int finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();

  // Left unfilled: only the pages output reaches are ever touched.
  std::array<char, 64 * 1024> buffer_;
  std::streambuf* previous_;
  bool toTerminal_;
  int failure_ = 0;
};

}  // namespace placewise
