// Writing a working file whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace placewise {

// Writes `bytes` into a new temporary file in the folder of `path`, then
// renames it over `path`: a reader finds either the old file or the whole
// new one, never a part, and a symbolic link planted at `path` is replaced
// rather than followed. False on any failure (a full disk, a missing or
// unwritable folder, a folder at `path`); the old file is then untouched and
// no temporary file is left behind.
bool replaceFileWhole(const std::filesystem::path& path, std::string_view bytes);
// The same, with the system's reason for a failure in `error`.
bool replaceFileWhole(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

// Why a working file in `folder` could not be written, said as a punter
// understands it: "the disk is full", or the folder named as the program's
// working folder ("the program's working folder /x cannot be written"); the
// file itself, which the punter never chose, is not named.
std::string workingFileFailure(const std::error_code& error, const std::filesystem::path& folder);

}  // namespace placewise
