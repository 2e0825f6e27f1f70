// How the bytes of a served page become text, decided the way a browser
// decides it: a byte-order mark first, then the charset of the HTTP
// Content-Type header, then a charset declared by a META element in the
// first 1024 bytes, else Windows-1252 (the program's code page and the
// web's default for unlabelled Western pages).
#pragma once

#include <string_view>

#include "readers/text.hpp"

namespace placewise {

// `contentType` is the Content-Type header as served; empty when there was
// none (a saved file). Labels follow the web's names: "latin1", "ascii" and
// "iso-8859-1" mean Windows-1252; a charset nobody knows is passed over.
// Bytes that are not valid in the chosen encoding become U+FFFD.
Text decodePageBytes(std::string_view bytes, std::string_view contentType = {});

}  // namespace placewise
