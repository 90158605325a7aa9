#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kaiwa {

int openRegularDescriptor(const std::string& path, int flags, std::string* error, size_t* size) {
  // Without O_NONBLOCK the open of a FIFO waits for the other end.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file";
    ::close(fd);
    return -1;
  }
  if (size) *size = static_cast<size_t>(st.st_size);
  return fd;
}

std::FILE* openRegularFile(const std::string& path, std::string* error) {
  const int fd = openRegularDescriptor(path, O_RDONLY, error);
  if (fd < 0) return nullptr;
  std::FILE* in = ::fdopen(fd, "rb");
  if (!in) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
  }
  return in;
}

std::optional<std::string> readFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openRegularFile(path), &std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace kaiwa
