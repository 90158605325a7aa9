#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kaiwa {

namespace {

// `fd` as a stream in `mode` when it is a regular file; closed, with the reason, otherwise.
std::FILE* regularStream(int fd, const char* mode, std::string* error) {
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = std::string("not a regular file (") + fileKindName(st.st_mode) + ")";
    ::close(fd);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
  }
  return stream;
}

}  // namespace

const char* fileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::FILE* openRegularFile(const std::string& path, std::string* error) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  return regularStream(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "rb",
                       error);
}

std::FILE* openRegularFileForWriting(const std::string& path, std::string* error) {
  // Not truncated on open: a FIFO or a device must not be touched before it is refused. A FIFO
  // without a reader fails at once (ENXIO) rather than waiting for one.
  std::FILE* out = regularStream(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644), "wb",
      error);
  if (out && ::ftruncate(::fileno(out), 0) != 0) {
    if (error) *error = std::strerror(errno);
    std::fclose(out);
    return nullptr;
  }
  return out;
}

std::FILE* openRegularFileForAppending(const std::string& path, std::string* error) {
  return regularStream(
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644),
      "ab", error);
}

std::string regularFileProblem(const std::string& path) {
  std::string error;
  std::FILE* in = openRegularFile(path, &error);
  if (!in) return error;
  std::fclose(in);
  return {};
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

bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string temporary = path + ".tmp";
  std::FILE* out = openRegularFileForWriting(temporary, error);
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fflush(out) == 0 && ok;
  if (!ok && error) *error = std::strerror(errno);
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    if (error) *error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    if (error) *error = std::strerror(errno);
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace kaiwa
