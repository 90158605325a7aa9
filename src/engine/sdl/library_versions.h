#pragma once
#include <string>

namespace kaiwa::sdl {

// "SDL2 2.26.5, SDL2_ttf 2.20.1, SDL2_image 2.6.3, SDL2_mixer 2.6.2": the versions linked at
// run time, for the start-up log line.
std::string libraryVersions();

}  // namespace kaiwa::sdl
