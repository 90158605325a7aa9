#pragma once
// The analytics stand-in: every event is appended to a local file as one JSON line
// ({"time":"2026-03-05T07:08:09Z","service":"analytics","event":"GameProgress",
// "values":{"progress_3":"true"}}), and nothing leaves the machine. The placement and
// attribution stand-ins report into the same file. The file is opened for each line, so
// another process may read or rotate it at any time; a line that cannot be written (no
// regular file there: a FIFO, a device, a directory) is reported once in the log and dropped.
// Past its bound the file moves aside to "<path>.1", one older copy.

#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "engine/services/services.h"

namespace kaiwa {

class Log;

class EventFile {
 public:
  using Clock = std::function<std::time_t()>;
  static constexpr size_t kDefaultMaxBytes = 1 << 20;
  // An empty path keeps no events (a run whose store lives in memory leaves no file behind).
  EventFile(Log& log, std::string path, Clock clock = {});

  // False when the line could not be written.
  bool append(const std::string& service, const std::string& event,
              const std::map<std::string, std::string>& values = {});
  const std::string& path() const { return path_; }
  void setMaxBytes(size_t bytes) { max_bytes_ = bytes; }

 private:
  Log& log_;
  std::string path_;
  Clock clock_;
  size_t max_bytes_ = kDefaultMaxBytes;
  bool warned_ = false;
};

class FileAnalytics : public Analytics {
 public:
  explicit FileAnalytics(EventFile& file) : file_(file) {}
  void customEvent(const std::string& name,
                   const std::map<std::string, std::string>& values) override {
    file_.append("analytics", name, values);
  }

 private:
  EventFile& file_;
};

class FileAttribution : public Attribution {
 public:
  explicit FileAttribution(EventFile& file) : file_(file) {}
  void event(const std::string& name) override { file_.append("attribution", name); }

 private:
  EventFile& file_;
};

}  // namespace kaiwa
