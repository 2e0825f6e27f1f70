// The sizes, places and splitter positions of the program's windows,
// remembered between runs in a file of the program's own: windows.json in
// the user's state folder ($XDG_STATE_HOME/placewise/, by default
// ~/.local/state/placewise/). The file is read as any input is: a regular
// file of at most 64 KiB, opened without waiting; a value out of its
// bounds is passed over and the window opens at its own size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace placewise {

struct WindowPlace {
  int x = 0, y = 0;           // the window's frame, from the desktop's top left
  int width = 0, height = 0;  // its inside
  std::map<std::string, std::vector<int>> splitters;  // by the splitter's name: its parts' sizes
};

// By the window's name.
using WindowPlaces = std::map<std::string, WindowPlace>;

inline constexpr std::size_t kLargestWindowPlacesFile = 64 * 1024;

// $XDG_STATE_HOME/placewise/windows.json when that variable holds an
// absolute path, else ~/.local/state/placewise/windows.json; nothing when
// neither is known.
std::optional<std::filesystem::path> windowPlacesFile();

// The places the file holds; none when it is missing or refused (not a
// regular file, too large, not the JSON this program writes). Windows,
// splitters and sizes with names or numbers out of bounds are left out.
WindowPlaces readWindowPlaces(const std::filesystem::path& file);

// Writes the places whole or not at all, making the folder (private to the
// user) if need be; false when they could not be written.
bool writeWindowPlaces(const std::filesystem::path& file, const WindowPlaces& places);

}  // namespace placewise
