#include "engine/log/log.h"

namespace kaiwa {

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::write(std::string_view line) {
  // One buffer per line, so each sink gets it in a single call; the lock keeps the sinks in
  // the same order and the capture buffer whole.
  std::string text(line);
  text += '\n';
  const std::lock_guard lock(mutex_);
  if (echo_) std::fwrite(text.data(), 1, text.size(), stderr);
  if (file_) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }
  if (capture_) lines_.emplace_back(line);
}

bool Log::openFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    std::fprintf(stderr, "log: cannot open log file %s\n", path.c_str());
    return false;
  }
  const std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

bool Log::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

size_t Log::count(std::string_view fragment) const {
  const std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

void Log::clear() {
  const std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace kaiwa
