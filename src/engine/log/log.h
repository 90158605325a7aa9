#pragma once
// The debug log of one world. Every line goes to stderr (unless muted) and to the log file
// (when one is set); a test can capture the lines to look at them. One sink per world, so
// tests running several worlds never see each other's lines.
//
// Any thread may write: the content server answers on threads of its own, and a line must
// reach stderr and the file whole, never spliced with another. Settings (echo, capture, the
// file) are for the owning thread, before other threads start writing.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void write(std::string_view line);

  // Appends to this file from now on; false (and a line on stderr) when it cannot be opened.
  bool openFile(const std::string& path);
  void setEcho(bool echo_to_stderr) { echo_ = echo_to_stderr; }

  // Capturing keeps every line in memory; tests read them back. lines() hands out the buffer
  // itself, so read it only while no other thread writes (after a server stopped, say).
  void setCapture(bool capture) { capture_ = capture; }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  bool echo_ = true;
  bool capture_ = false;
  std::FILE* file_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace kaiwa
