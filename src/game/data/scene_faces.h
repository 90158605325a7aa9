#pragma once
// The face pictures the game ships, as the main scene lists them (`textureFace` of
// MainProcessCode), for tools that check content without running the game.

#include <optional>
#include <string>
#include <vector>

namespace kaiwa::game {

// Null when the scene file cannot be read or lists no faces.
std::optional<std::vector<std::string>> readFaceList(const std::string& scene_file);

}  // namespace kaiwa::game
