#pragma once
// The debug log of one world. Each line carries a level; the file (when one is set) gets every
// line with its time and level, stderr only warnings and errors unless echo is set to all; a
// test can capture the lines to look at them. One sink per world, so tests running several
// worlds never see each other's lines.
//
// The file is opened only when it is a regular file and is kept under a size: past it, it
// moves aside to "<file>.1" (one older copy) and starts again.
//
// Any thread may write: the content server answers on threads of its own, and a line must
// reach stderr and the file whole, never spliced with another. Settings (echo, capture, the
// file) are for the owning thread, before other threads start writing.

#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  enum class Echo { None, Problems, All };
  // The file's bound unless set otherwise: about fifteen eight-stage runs.
  static constexpr size_t kDefaultMaxFileBytes = 1 << 20;

  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void write(std::string_view line) { write(Level::Info, line); }
  void warn(std::string_view line) { write(Level::Warning, line); }
  void error(std::string_view line) { write(Level::Error, line); }
  void write(Level level, std::string_view line);

  // Appends to this file from now on; false (and a line on stderr) when it cannot be opened
  // or is not a regular file: the game runs on without it.
  bool openFile(const std::string& path, size_t max_bytes = kDefaultMaxFileBytes);
  const std::string& filePath() const { return path_; }
  // True: every line on stderr; false: none.
  void setEcho(bool echo_to_stderr) { echo_ = echo_to_stderr ? Echo::All : Echo::None; }
  void setEcho(Echo echo) { echo_ = echo; }
  // The time of the file's lines; tests fix it.
  void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

  // Capturing keeps every line in memory; tests read them back. lines() hands out the buffer
  // itself, so read it only while no other thread writes (after a server stopped, say).
  void setCapture(bool capture) { capture_ = capture; }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear();

 private:
  std::string stamp() const;
  void writeFile(const std::string& text);

  mutable std::mutex mutex_;
  Echo echo_ = Echo::Problems;
  bool capture_ = false;
  std::FILE* file_ = nullptr;
  std::string path_;
  size_t size_ = 0;
  size_t max_bytes_ = kDefaultMaxFileBytes;
  std::function<std::time_t()> clock_;
  std::vector<std::string> lines_;
};

// "INFO", "WARNING", "ERROR".
const char* levelName(Log::Level level);

}  // namespace kaiwa
