#pragma once
// The last good copy of each fetched file that came with a validator (ETag or Last-Modified),
// kept so the next fetch can ask "has it changed?" (If-None-Match, If-Modified-Since) and take
// the copy on a 304 instead of downloading it whole again.
//
// Each URL has two files in the folder, named after a hash of the URL: "<hash>.body" (the
// bytes as received, decoded) and "<hash>.meta" (one JSON object: the URL, the validators, the
// body's size and checksum). Both are written to a temporary name and renamed into place. A
// copy whose meta does not parse, names another URL, or whose body differs from its size or
// checksum is broken: it is deleted with one log line and the fetch goes unconditional. So is
// one larger than a fetch may bring, which is not read at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kaiwa {

class Log;

struct CachedCopy {
  std::string body;
  std::string etag;           // empty when the server sent none
  std::string last_modified;  // likewise
};

class FetchCache {
 public:
  // An empty folder keeps nothing. `largest_body` is the most a fetch may bring (a cache
  // that only stores needs none).
  FetchCache(Log& log, std::string dir, size_t largest_body = static_cast<size_t>(-1));

  bool enabled() const { return !dir_.empty(); }
  // The verified copy for `url`, or none (a broken one is deleted).
  std::optional<CachedCopy> lookup(const std::string& url) const;
  // Keeps `copy` for `url` when it has a validator; without one there is nothing to ask with.
  void store(const std::string& url, const CachedCopy& copy) const {
    store(url, copy.body, copy.etag, copy.last_modified);
  }
  // The same from the parts. Touches nothing but the folder and the log, so it may run on
  // another thread; two stores of one URL must not overlap.
  void store(const std::string& url, std::string_view body, const std::string& etag,
             const std::string& last_modified) const;
  void forget(const std::string& url) const;

  // The files' common path for `url`, without ".body" or ".meta".
  std::string basePath(const std::string& url) const;

 private:
  Log& log_;
  std::string dir_;
  size_t largest_body_;
};

}  // namespace kaiwa
