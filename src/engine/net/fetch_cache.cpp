#include "engine/net/fetch_cache.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/json.h"
#include "engine/log/log.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

// FNV-1a: enough to name a file and to notice a damaged copy; nothing here is a secret.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

}  // namespace

FetchCache::FetchCache(Log& log, std::string dir) : log_(log), dir_(std::move(dir)) {}

std::string FetchCache::basePath(const std::string& url) const {
  return dir_ + "/" + hex(fnv1a(url));
}

std::optional<CachedCopy> FetchCache::lookup(const std::string& url) const {
  if (!enabled()) return std::nullopt;
  const std::string base = basePath(url);
  std::error_code ec;
  if (!std::filesystem::exists(base + ".meta", ec)) return std::nullopt;
  auto broken = [&](const std::string& why) -> std::optional<CachedCopy> {
    log_.warn("fetch cache: the copy of " + webUrlForLog(url) + " is broken (" + why +
              "); it is discarded");
    forget(url);
    return std::nullopt;
  };
  // A meta is a line of validators; one far longer is broken, and not read either.
  constexpr uintmax_t kLongestMeta = 64 * 1024;
  const uintmax_t meta_size = std::filesystem::file_size(base + ".meta", ec);
  if (!ec && meta_size > kLongestMeta) return broken("unreadable meta");
  JsonResult meta = parseJsonFile(base + ".meta");
  if (!meta.ok() || !meta.value.isObject()) return broken("unreadable meta");
  if (meta.value["url"].asString() != url) return broken("another URL");
  // A body of another length than the meta's is broken and not read: a damaged copy can be of
  // any size, and read whole it could take all the memory.
  const uintmax_t body_size = std::filesystem::file_size(base + ".body", ec);
  if (!ec && meta.value["size"].asNumber(-1) != static_cast<double>(body_size))
    return broken("size or checksum differs");
  std::optional<std::string> body = readFile(base + ".body");
  if (!body) return broken("no body");
  if (meta.value["size"].asNumber(-1) != static_cast<double>(body->size()) ||
      meta.value["checksum"].asString() != hex(fnv1a(*body)))
    return broken("size or checksum differs");
  CachedCopy copy{std::move(*body), meta.value["etag"].asString(),
                  meta.value["last_modified"].asString()};
  if (copy.etag.empty() && copy.last_modified.empty()) return broken("no validator");
  return copy;
}

void FetchCache::store(const std::string& url, const CachedCopy& copy) const {
  if (!enabled() || (copy.etag.empty() && copy.last_modified.empty())) return;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::string base = basePath(url);
  const std::string meta = "{\"url\":" + jsonQuoted(url) + ",\"etag\":" + jsonQuoted(copy.etag) +
                           ",\"last_modified\":" + jsonQuoted(copy.last_modified) +
                           ",\"size\":" + std::to_string(copy.body.size()) + ",\"checksum\":\"" +
                           hex(fnv1a(copy.body)) + "\"}\n";
  // The body first: a meta that names a body not yet written would read as broken, never
  // as the old body with new validators.
  std::string why;
  if (!writeFileReplacing(base + ".body", copy.body, &why) ||
      !writeFileReplacing(base + ".meta", meta, &why)) {
    log_.warn("fetch cache: cannot keep a copy of " + webUrlForLog(url) + " in " + dir_ + " (" +
              why + ")");
    forget(url);
  }
}

void FetchCache::forget(const std::string& url) const {
  if (!enabled()) return;
  const std::string base = basePath(url);
  std::error_code ec;
  std::filesystem::remove(base + ".meta", ec);
  std::filesystem::remove(base + ".body", ec);
}

}  // namespace kaiwa
