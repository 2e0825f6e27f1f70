/*
 * Reads and writes the remembered window places as one JSON object keyed by window name, each
 * value holding x, y, width, height and an optional splitters object of integer arrays. Reading
 * goes from readRegularFile to a parse without exceptions, then placeIn for each window and
 * partsIn for each splitter. Anything that fails a check is dropped at its own level, so one bad
 * splitter loses only that splitter and one bad window only that window. Writing builds the same
 * shape and hands it to replaceFileWhole after the folder is made private.
 */
#include "service/window_places.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "service/regular_file.hpp"
#include "service/working_file.hpp"
#include "service/working_folder.hpp"

namespace placewise {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMostWindows = 32;
constexpr std::size_t kMostSplitters = 8;
constexpr std::size_t kMostParts = 8;
constexpr int kFarthest = 100'000;  // pixels: no screen is wider or taller

bool isName(const std::string& name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
}

// Integers only, from least up to kFarthest: with least -kFarthest, an x of -100000 is kept and
// -100001 refused; a width of 0 fails its least of 1, and 12.5 fails as not an integer.
std::optional<int> numberIn(const Json& object, const char* key, int least) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_number_integer()) return std::nullopt;
  const long long n = value->get<long long>();
  if (n < least || n > kFarthest) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<std::vector<int>> partsIn(const Json& sizes) {
  // A single non-integer or out-of-range size refuses the whole splitter, as do an empty array and
  // more than kMostParts sizes.
  if (!sizes.is_array() || sizes.empty() || sizes.size() > kMostParts) return std::nullopt;
  std::vector<int> parts;
  for (const Json& size : sizes) {
    if (!size.is_number_integer() || size.get<long long>() < 0 || size.get<long long>() > kFarthest) return std::nullopt;
    parts.push_back(size.get<int>());
  }
  return parts;
}

std::optional<WindowPlace> placeIn(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto x = numberIn(object, "x", -kFarthest), y = numberIn(object, "y", -kFarthest);
  const auto width = numberIn(object, "width", 1), height = numberIn(object, "height", 1);
  if (!x || !y || !width || !height) return std::nullopt;
  WindowPlace place{*x, *y, *width, *height, {}};
  const auto splitters = object.find("splitters");
  if (splitters == object.end() || !splitters->is_object()) return place;
  for (const auto& [name, sizes] : splitters->items()) {
    // The cap counts splitters kept, not entries seen, so invalid entries do not use up places.
    if (place.splitters.size() == kMostSplitters) break;
    if (const auto parts = partsIn(sizes); parts && isName(name)) place.splitters[name] = *parts;
  }
  return place;
}

}  // namespace

std::optional<std::filesystem::path> windowPlacesFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::filesystem::path(state) / "placewise/windows.json";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local/state/placewise/windows.json";
  return std::nullopt;
}

WindowPlaces readWindowPlaces(const std::filesystem::path& file) {
  std::string text;
  if (readRegularFile(file, kLargestWindowPlacesFile, text).refusal != FileRefusal::None) return {};
  // Text that is not JSON gives a discarded value, which is not an object, so the result is then
  // empty.
  const Json json = Json::parse(text, nullptr, false);
  WindowPlaces places;
  if (!json.is_object()) return places;
  for (const auto& [name, object] : json.items()) {
    if (places.size() == kMostWindows) break;
    if (const auto place = placeIn(object); place && isName(name)) places[name] = *place;
  }
  return places;
}

bool writeWindowPlaces(const std::filesystem::path& file, const WindowPlaces& places) {
  Json json = Json::object();
  for (const auto& [name, place] : places) {
    Json splitters = Json::object();
    for (const auto& [splitter, parts] : place.splitters) splitters[splitter] = parts;
    json[name] = {{"x", place.x}, {"y", place.y}, {"width", place.width}, {"height", place.height},
                  {"splitters", splitters}};
  }
  try {
    makePrivateFolder(file.parent_path());
  } catch (const std::exception&) {
    return false;
  }
  return replaceFileWhole(file, json.dump(1) + "\n");
}

}  // namespace placewise
