#include "engine/core/append_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/file_io.h"

namespace kaiwa {

std::FILE* openAppendRegular(const std::string& path, size_t& size, std::string* error) {
  std::FILE* out = openRegularFileForAppending(path, error);
  if (!out) return nullptr;
  struct stat st {};
  size = ::fstat(::fileno(out), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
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
