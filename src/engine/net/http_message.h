#pragma once
// The pieces of HTTP/1.1 the content server reads and writes: a request head taken apart,
// dates in the one format servers send, a single byte range, and entity tags compared as
// conditional requests compare them. Pure functions over text, so each rule is tested alone.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa::http {

struct RequestHead {
  std::string method;
  std::string target;                                        // as sent, query included
  int minor_version = 1;                                     // HTTP/1.<minor>
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent

  // The first header of that name (case-insensitive), or nullptr.
  const std::string* header(std::string_view name) const;
  // Whether the connection may carry another request after this one's answer.
  bool keepAlive() const;
};

// Takes apart a head that ends in an empty line (the line itself may be left off); nothing
// when the request line or a header line is not HTTP/1.x.
std::optional<RequestHead> parseRequestHead(std::string_view head);

// The path a request target names, %XX decoded, without its query; nothing when it does not
// start with '/' or holds a broken escape.
std::optional<std::string> decodedPath(std::string_view target);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string formatDate(std::time_t when);
// That format back; nothing for any other text.
std::optional<std::time_t> parseDate(std::string_view text);

// The bytes a "Range: bytes=..." header asks of a body of `size` bytes: [first, last].
struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;
};
enum class RangeAnswer { Whole, Part, Unsatisfiable };
// Whole for a header that is not one single byte range (which a server may ignore), Part with
// the range clamped to the body, Unsatisfiable when it starts beyond the end.
RangeAnswer parseRange(std::string_view header, uint64_t size, ByteRange& range);

// Whether an If-None-Match value ("*", or tags separated by commas) matches `etag`, by the
// weak comparison conditional GETs use.
bool noneMatchHits(std::string_view if_none_match, std::string_view etag);

}  // namespace kaiwa::http
