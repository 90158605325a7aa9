#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// A file this large is written around the page cache where the file system allows it. Every
// page a buffered write puts in the cache is a page the kernel must find and clear first,
// which for a body of megabytes written at start-up cost more than reading and parsing it (4 to
// 35 ms of CPU for 10 MB, against 2 to 3 ms written direct); the copy is read again only at
// the next start.
constexpr size_t kDirectWriteFrom = size_t{1} << 20;

enum class DirectWrite { kWritten, kNotTaken, kFailed };

// Writes `bytes` to the empty file `fd` with O_DIRECT, through an aligned buffer in whole
// blocks, the last one padded and the file then cut back to size. Not taken, with the file
// empty again and its descriptor as it was, when the file system refuses direct writes (or any
// write fails on the way: the caller then writes through the cache, which reports a real
// fault); failed, with errno, only when the file cannot be emptied again.
DirectWrite writeDirect(int fd, std::string_view bytes) {
#if defined(O_DIRECT) && !defined(__EMSCRIPTEN__)
  // Alignment to 4 KiB satisfies every block size a direct write may ask for here.
  constexpr size_t kAlign = 4096;
  constexpr size_t kChunk = size_t{512} << 10;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return DirectWrite::kNotTaken;
  struct AlignedFree {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, AlignedFree> chunk(static_cast<char*>(std::aligned_alloc(kAlign, kChunk)));
  bool ok = chunk != nullptr;
  for (size_t done = 0; ok && done < bytes.size();) {
    const size_t length = std::min(kChunk, bytes.size() - done);
    const size_t padded = (length + kAlign - 1) / kAlign * kAlign;
    std::memcpy(chunk.get(), bytes.data() + done, length);
    std::memset(chunk.get() + length, 0, padded - length);
    for (size_t put = 0; ok && put < padded;) {
      const ssize_t n = ::write(fd, chunk.get() + put, padded - put);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0 && static_cast<size_t>(n) % kAlign == 0;
      if (ok) put += static_cast<size_t>(n);
    }
    done += length;
  }
  ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  ::fcntl(fd, F_SETFL, flags);
  if (ok) return DirectWrite::kWritten;
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return DirectWrite::kFailed;
  return DirectWrite::kNotTaken;
#else
  (void)fd;
  (void)bytes;
  return DirectWrite::kNotTaken;
#endif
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
  // Grown by doubling, a file of megabytes was copied a few times over and touched twice the
  // pages it needs.
  struct stat st {};
  if (::fstat(::fileno(file.get()), &st) == 0 && st.st_size > 0)
    bytes.reserve(static_cast<size_t>(st.st_size));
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
  const DirectWrite direct =
      bytes.size() >= kDirectWriteFrom ? writeDirect(::fileno(out), bytes) : DirectWrite::kNotTaken;
  bool ok = direct == DirectWrite::kWritten ||
            (direct == DirectWrite::kNotTaken &&
             std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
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
