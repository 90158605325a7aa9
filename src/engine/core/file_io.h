#pragma once
// Whole-file reads for content and data files.

#include <cstdio>
#include <optional>
#include <string>

namespace kaiwa {

// The file opened for reading when it is a regular file; null with the reason otherwise. A
// FIFO named where a file is expected would block the game until someone writes to it, and a
// device such as /dev/zero would never end.
std::FILE* openRegularFile(const std::string& path, std::string* error = nullptr);

// The descriptor of `path` opened with `flags` (O_NONBLOCK is added, so a FIFO never blocks
// the open) when it is a regular file; -1 with the reason otherwise. `size` gets its length.
int openRegularDescriptor(const std::string& path, int flags, std::string* error,
                          size_t* size = nullptr);

// The bytes of a regular file, or null when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path);

}  // namespace kaiwa
