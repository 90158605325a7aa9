#include "engine/core/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/file_io.h"

namespace kaiwa {

std::FILE* openAppendRegular(const std::string& path, size_t& size, std::string* error) {
  const int fd = openRegularDescriptor(path, O_WRONLY | O_APPEND | O_CREAT, error, &size);
  if (fd < 0) return nullptr;
  // Writes to a regular file never block on O_NONBLOCK anyway; cleared to be plain.
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  std::FILE* out = ::fdopen(fd, "a");
  if (!out) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
  }
  return out;
}

bool rotateWhenFull(const std::string& path, size_t size, size_t adding, size_t bound) {
  if (size == 0 || (size + adding <= bound && size < bound)) return false;
  if (std::rename(path.c_str(), (path + ".1").c_str()) == 0) return true;
  // The copy's place is taken (a directory, no permission): the bound still holds, at the
  // cost of the older lines.
  return ::truncate(path.c_str(), 0) == 0;
}

}  // namespace kaiwa
