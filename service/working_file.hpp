// Writing a working file whole or not at all.
#pragma once

#include <filesystem>
#include <string_view>

namespace placewise {

// Writes `bytes` into a new temporary file in the folder of `path`, then
// renames it over `path`: a reader finds either the old file or the whole
// new one, never a part, and a symbolic link planted at `path` is replaced
// rather than followed. False on any failure (a full disk, a missing or
// unwritable folder, a folder at `path`); the old file is then untouched and
// no temporary file is left behind.
bool replaceFileWhole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace placewise
