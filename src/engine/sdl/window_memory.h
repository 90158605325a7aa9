#pragma once
// The window's size, position and fullscreen state kept between runs in a small JSON file
// ({"x":100,"y":80,"width":450,"height":800,"fullscreen":false}) in the user's state folder.
// A missing, broken or implausible file gives nothing to restore: the window opens as new.

#include <optional>
#include <string>

#include "engine/sdl/sdl_platform.h"

namespace kaiwa::sdl {

inline constexpr const char* kWindowFile = "window.json";

std::optional<WindowPlacement> readWindowPlacement(const std::string& path);
// Written to a temporary file and renamed over the old one, so a crash leaves one or the other.
bool writeWindowPlacement(const std::string& path, const WindowPlacement& placement);

}  // namespace kaiwa::sdl
