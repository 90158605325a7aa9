#pragma once
// Files the game keeps appending to (the log, the event file): only a regular file is opened,
// and each is kept under a size by moving it aside to "<path>.1" (replacing the older copy)
// before a write would take it past the bound. A FIFO there would block the open or the
// write, and a device or a directory is nothing to append to.

#include <cstddef>
#include <cstdio>
#include <string>

namespace kaiwa {

// The file opened for appending (created when missing), or null with the reason in `error`
// when it cannot be opened or is not a regular file. `size` gets its length so far.
std::FILE* openAppendRegular(const std::string& path, size_t& size, std::string* error = nullptr);

// Moves the file aside to "<path>.1" when `size` plus `adding` bytes would pass `bound`; true
// when it did (the caller then opens the path again, empty). A file already past the bound
// with nothing added is moved aside too. When the copy cannot be made the file is emptied.
bool rotateWhenFull(const std::string& path, size_t size, size_t adding, size_t bound);

}  // namespace kaiwa
