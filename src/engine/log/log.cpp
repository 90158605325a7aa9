/*
 * Hands each line to up to three sinks: stderr, a size-bound file and a memory buffer. write()
 * holds the mutex across all of them, and writeFile() depends on that lock while it swaps file_
 * and updates size_. The mutex is not recursive and the clock runs under it, so a clock callback
 * must not log here.
 */
#include "engine/log/log.h"

#include "engine/core/append_file.h"

namespace kaiwa {

const char* levelName(Log::Level level) {
  switch (level) {
    case Log::Level::Info:
      return "INFO";
    case Log::Level::Warning:
      return "WARNING";
    case Log::Level::Error:
      return "ERROR";
  }
  return "INFO";
}

Log::~Log() {
  if (file_) std::fclose(file_);
}

std::string Log::stamp() const {
  // localtime_r fills a local struct; plain localtime would share one buffer with other threads in
  // the process.
  const std::time_t now = clock_ ? clock_() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
  return buffer;
}

void Log::write(Level level, std::string_view line) {
  // One buffer per line, so each sink gets it in a single call; the lock keeps the sinks in
  // the same order and the capture buffer whole.
  std::string text(line);
  text += '\n';
  const std::lock_guard lock(mutex_);
  if (echo_ == Echo::All || (echo_ == Echo::Problems && level != Level::Info)) {
    // Info goes out bare, while a warning "disk low" shows as "WARNING: disk low".
    const std::string shown = level == Level::Info ? text : levelName(level) + (": " + text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
  if (file_) writeFile(stamp() + " " + levelName(level) + " " + text);
  // Captured lines carry neither level nor newline.
  if (capture_) lines_.emplace_back(line);
}

void Log::writeFile(const std::string& text) {
  if (rotateWhenFull(path_, size_, text.size(), max_bytes_)) {
    // The old handle would still refer to the file moved aside, so it is closed and the path
    // opened afresh.
    std::fclose(file_);
    file_ = openAppendRegular(path_, size_);
    if (!file_) return;  // taken by something else meanwhile: no file from now on
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) == text.size()) size_ += text.size();
  std::fflush(file_);
}

bool Log::openFile(const std::string& path, size_t max_bytes) {
  std::string why;
  size_t size = 0;
  // Opened into locals first, so a failure leaves the members as they were.
  std::FILE* f = openAppendRegular(path, size, &why);
  if (!f) {
    std::fprintf(stderr, "log: cannot open log file %s (%s); no log file in this run\n",
                 path.c_str(), why.c_str());
    return false;
  }
  const std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  path_ = path;
  size_ = size;
  max_bytes_ = max_bytes;
  return true;
}

bool Log::contains(std::string_view fragment) const {
  // Takes no lock itself, since count() does.
  return count(fragment) > 0;
}

// Counts matching lines, not occurrences within a line.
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
