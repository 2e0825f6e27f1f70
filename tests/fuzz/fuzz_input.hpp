// Turns fuzzer bytes into page text: code-page bytes as the program reads its
// files, or, after a UTF-16 byte order mark (FF FE), raw UTF-16 so that
// characters beyond the code page reach the scanners too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/text.hpp"

namespace placewise::fuzz {

inline Text pageText(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    Text text;
    for (std::size_t i = 2; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
  }
  return fromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace placewise::fuzz
