#pragma once
// Whole-file reads for content and data files.

#include <optional>
#include <string>

namespace kaiwa {

// The file's bytes, or null when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path);

}  // namespace kaiwa
