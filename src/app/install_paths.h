#pragma once
// Where the program finds its content: beside itself, never through a path compiled in.
// Installed, the program is PREFIX/bin/kaiwa and its content PREFIX/share/kaiwa; in a build
// folder, the build links content/ next to the program.

#include <string>

namespace kaiwa::app {

// The folder of the running program (from /proc/self/exe); empty when it cannot be read.
std::string programDir();
// The content folder found beside the program, or empty when there is none.
std::string findContentDir(const std::string& program_dir);
// The program's own file, for units and desktop entries that must start it again.
std::string programPath();

}  // namespace kaiwa::app
