#include "engine/net/fetch_cache.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/json.h"
#include "engine/log/log.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

// FNV-1a: enough to name a file; nothing here is a secret.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The body's checksum: FNV-1a's step over 64-bit words in four streams that run side by side,
// each product rotated so that high bits reach the low ones at the next step, then the streams,
// the last bytes and the length folded together. FNV-1a byte by byte is one multiply after
// another and took tens of milliseconds for a body of ten megabytes, on the way to the first
// screen; this is as good at noticing a damaged copy and several times faster.
uint64_t bodyChecksum(std::string_view bytes) {
  constexpr uint64_t kBasis = 1469598103934665603ull;
  constexpr uint64_t kPrime = 1099511628211ull;
  auto step = [](uint64_t h, uint64_t word) { return std::rotl((h ^ word) * kPrime, 29); };
  uint64_t lanes[4] = {kBasis, kBasis ^ 1, kBasis ^ 2, kBasis ^ 3};
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
  for (; n - i >= 32; i += 32) {
    for (size_t k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, p + i + 8 * k, sizeof word);
      lanes[k] = step(lanes[k], word);
    }
  }
  uint64_t h = kBasis;
  for (const uint64_t lane : lanes) h = step(h, lane);
  for (; i < n; ++i) h = step(h, static_cast<unsigned char>(p[i]));
  h = step(h, n);
  return h ^ (h >> 31);
}

std::string hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

}  // namespace

FetchCache::FetchCache(Log& log, std::string dir, size_t largest_body)
    : log_(log), dir_(std::move(dir)), largest_body_(largest_body) {}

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
  // any size, and read whole it could take all the memory. So is one that agrees with a meta
  // naming more than a fetch may bring: its file is reserved whole before it is read.
  const double size = meta.value["size"].asNumber(-1);
  if (size > static_cast<double>(largest_body_)) return broken("too large");
  const uintmax_t body_size = std::filesystem::file_size(base + ".body", ec);
  if (!ec && size != static_cast<double>(body_size)) return broken("size or checksum differs");
  std::optional<std::string> body = readFile(base + ".body");
  if (!body) return broken("no body");
  if (size != static_cast<double>(body->size()) ||
      meta.value["checksum"].asString() != hex(bodyChecksum(*body)))
    return broken("size or checksum differs");
  CachedCopy copy{std::move(*body), meta.value["etag"].asString(),
                  meta.value["last_modified"].asString()};
  if (copy.etag.empty() && copy.last_modified.empty()) return broken("no validator");
  return copy;
}

void FetchCache::store(const std::string& url, std::string_view body, const std::string& etag,
                       const std::string& last_modified) const {
  if (!enabled() || (etag.empty() && last_modified.empty())) return;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::string base = basePath(url);
  const std::string meta = "{\"url\":" + jsonQuoted(url) + ",\"etag\":" + jsonQuoted(etag) +
                           ",\"last_modified\":" + jsonQuoted(last_modified) +
                           ",\"size\":" + std::to_string(body.size()) + ",\"checksum\":\"" +
                           hex(bodyChecksum(body)) + "\"}\n";
  // The body first: a meta that names a body not yet written would read as broken, never
  // as the old body with new validators.
  std::string why;
  if (!writeFileReplacing(base + ".body", body, &why) ||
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
