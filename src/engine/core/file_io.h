#pragma once
// Whole-file reads for content and data files, and the rule for every file the game opens or
// hands to a library by name: only a regular file. A FIFO named where a file is expected would
// block the game until someone writes to it (or reads from it), a device such as /dev/zero
// would never end, and a directory is no file at all.

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kaiwa {

// The file opened for reading when it is a regular file; null with the reason otherwise.
std::FILE* openRegularFile(const std::string& path, std::string* error = nullptr);

// The file created or emptied for writing when it is (or becomes) a regular file; null with
// the reason otherwise. Never waits for a reader of a FIFO.
std::FILE* openRegularFileForWriting(const std::string& path, std::string* error = nullptr);
// The file opened for appending (created when missing) when it is a regular file; null with
// the reason otherwise. Never waits for a reader of a FIFO.
std::FILE* openRegularFileForAppending(const std::string& path, std::string* error = nullptr);

// Empty when `path` names a regular file that can be opened for reading; otherwise why not
// ("not a regular file (a named pipe)", or the system's reason). For a path handed to a
// library, which would open it itself and block on a FIFO.
std::string regularFileProblem(const std::string& path);

// "a directory", "a named pipe", "a character device", ... for a file that is not regular.
const char* fileKindName(mode_t mode);

// The bytes of a regular file, or null when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path);

// Writes `bytes` to `path` + ".tmp" and renames that over `path`, so a reader finds the old
// file or the new one, never half of one. The temporary is opened as above: a FIFO or a folder
// left in its place fails at once, with the reason, instead of blocking the write.
bool writeFileReplacing(const std::string& path, std::string_view bytes,
                        std::string* error = nullptr);

}  // namespace kaiwa
