/*
 * Writes each event as one JSON line, opening and closing the file around it. append() builds the
 * whole line in memory first, so its exact size is known for the rotation check and it goes out in
 * a single fwrite. An empty path counts as success.
 */
#include "engine/services/event_file.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/append_file.h"
#include "engine/core/json.h"
#include "engine/log/log.h"

namespace kaiwa {

EventFile::EventFile(Log& log, std::string path, Clock clock)
    : log_(log), path_(std::move(path)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::time(nullptr); };
}

bool EventFile::append(const std::string& service, const std::string& event,
                       const std::map<std::string, std::string>& values) {
  if (path_.empty()) return true;
  const std::time_t now = clock_();
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = "{\"time\":\"" + std::string(stamp) + "\",\"service\":" + jsonQuoted(service) +
                     ",\"event\":" + jsonQuoted(event) + ",\"values\":{";
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) line += ',';
    first = false;
    line += jsonQuoted(key) + ":" + jsonQuoted(value);
  }
  line += "}}\n";

  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(path_).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::string why;
  size_t size = 0;
  std::FILE* f = openAppendRegular(path_, size, &why);
  // Once the full file has been moved aside, the open handle still belongs to the old copy, so it
  // is closed and the path opened again.
  if (f && rotateWhenFull(path_, size, line.size(), max_bytes_)) {
    std::fclose(f);
    f = openAppendRegular(path_, size, &why);
  }
  bool ok = f != nullptr && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // fwrite may only have filled a buffer; a full disk can show up first at fclose, so its result
  // counts too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && !warned_) {
    log_.warn("events: cannot write " + path_ + (why.empty() ? "" : " (" + why + ")") +
              "; events are dropped");
    warned_ = true;
  }
  return ok;
}

}  // namespace kaiwa
