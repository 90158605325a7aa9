/*
 * Reads and writes small pieces of HTTP/1.x text without keeping state between calls. A request
 * head is cut into method, target and headers, which header() and keepAlive() then search; the
 * target, dates, ranges and entity tags each have a function of their own that takes plain text.
 * Malformed input is answered by an empty optional or, for a range, by Whole, and no function here
 * throws an error of its own for it.
 */
#include "engine/net/http_message.h"

#include <cctype>
#include <charconv>

namespace kaiwa::http {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7f can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Refuses spaces, control characters and every byte from 0x7f up; the unsigned cast keeps high
// bytes from comparing as negative.
bool isTokenChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u < 0x7f && c != ':' && c != '(' && c != ')' && c != ',' && c != '"';
}

// A comma-separated header value holding `token` (case-insensitive).
bool listHolds(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // Without a comma, substr(0, npos) is the whole rest, so the last element is compared before
    // the loop breaks.
    if (equalsIgnoringCase(trimmed(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts digits only and all of the text: from_chars takes no sign or leading space for an
// unsigned type, reports overflow as an error, and the end check refuses "12x".
bool parseNumber(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

const std::string* RequestHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoringCase(key, name)) return &value;
  return nullptr;
}

bool RequestHead::keepAlive() const {
  const std::string* connection = header("Connection");
  if (minor_version == 0) return connection && listHolds(*connection, "keep-alive");
  return !connection || !listHolds(*connection, "close");
}

std::optional<RequestHead> parseRequestHead(std::string_view head) {
  RequestHead request;
  size_t end = head.find("\r\n");
  std::string_view line = head.substr(0, end);
  const size_t first_space = line.find(' ');
  const size_t last_space = line.rfind(' ');
  // Equal positions mean a single space, as in "GET /a", so the version is absent.
  if (first_space == std::string_view::npos || first_space == 0 || last_space == first_space)
    return std::nullopt;
  request.method = line.substr(0, first_space);
  for (char c : request.method)
    if (!isTokenChar(c)) return std::nullopt;
  request.target = line.substr(first_space + 1, last_space - first_space - 1);
  // The target runs from the first space to the last, so a space inside it means the line had more
  // than three parts.
  if (request.target.empty() || request.target.find(' ') != std::string::npos) return std::nullopt;
  const std::string_view version = line.substr(last_space + 1);
  if (version == "HTTP/1.1") {
    request.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    request.minor_version = 0;
  } else {
    return std::nullopt;
  }
  // `end` is npos once a line without CRLF has been read, which is how a head lacking its empty
  // last line still ends the loop normally.
  while (end != std::string_view::npos) {
    head.remove_prefix(end + 2);
    end = head.find("\r\n");
    line = head.substr(0, end);
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    for (char c : name)
      if (!isTokenChar(c)) return std::nullopt;  // no space before the colon, no folding
    request.headers.emplace_back(name, trimmed(line.substr(colon + 1)));
  }
  return request;
}

std::optional<std::string> decodedPath(std::string_view target) {
  // The query is cut before decoding, so an escaped %3F stays in the path as a plain '?'.
  target = target.substr(0, target.find('?'));
  if (target.empty() || target[0] != '/') return std::nullopt;
  std::string path;
  path.reserve(target.size());
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') {
      path += target[i];
      continue;
    }
    // Both digits must be there: "/a%4" has size 4 and its '%' at 2, so 2 + 2 >= 4 refuses it.
    if (i + 2 >= target.size()) return std::nullopt;
    const int high = hexValue(target[i + 1]);
    const int low = hexValue(target[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

// Takes the names from the tables above rather than from strftime, whose day and month names
// follow the locale.
std::string formatDate(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7],
                tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}

std::optional<std::time_t> parseDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions, 29 characters.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  auto number = [&text](size_t at, size_t length, int& value) {
    uint64_t n = 0;
    if (!parseNumber(text.substr(at, length), n)) return false;
    value = static_cast<int>(n);
    return true;
  };
  std::tm tm{};
  int year = 0;
  if (!number(5, 2, tm.tm_mday) || text[7] != ' ' || text[11] != ' ' || !number(12, 4, year) ||
      text[16] != ' ' || !number(17, 2, tm.tm_hour) || text[19] != ':' ||
      !number(20, 2, tm.tm_min) || text[22] != ':' || !number(23, 2, tm.tm_sec)) {
    return std::nullopt;
  }
  // Stays -1 when no month name matches, which the check below refuses.
  tm.tm_mon = -1;
  for (int m = 0; m < 12; ++m)
    if (text.substr(8, 3) == kMonths[m]) tm.tm_mon = m;
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (tm.tm_mon < 0 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60) {
    return std::nullopt;
  }
  tm.tm_year = year - 1900;
  return timegm(&tm);
}

// Writes `range` only when it answers Part. For a body of 1000 bytes, "bytes=-200" gives 800 to
// 999, "bytes=900-" gives 900 to 999, and "bytes=1000-" is Unsatisfiable.
RangeAnswer parseRange(std::string_view header, uint64_t size, ByteRange& range) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return RangeAnswer::Whole;
  const std::string_view ranges = trimmed(header.substr(kUnit.size()));
  if (ranges.find(',') != std::string_view::npos) return RangeAnswer::Whole;
  const size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) return RangeAnswer::Whole;
  const std::string_view from = ranges.substr(0, dash);
  const std::string_view to = ranges.substr(dash + 1);
  uint64_t first = 0;
  uint64_t last = 0;
  if (from.empty()) {  // the last `to` bytes
    if (!parseNumber(to, last)) return RangeAnswer::Whole;
    if (last == 0 || size == 0) return RangeAnswer::Unsatisfiable;
    // A suffix longer than the body is cut to its size, so the subtraction cannot wrap and the
    // range starts at 0.
    range = {size - std::min(last, size), size - 1};
    return RangeAnswer::Part;
  }
  if (!parseNumber(from, first)) return RangeAnswer::Whole;
  if (to.empty()) {
    last = UINT64_MAX;
  } else if (!parseNumber(to, last) || last < first) {
    return RangeAnswer::Whole;
  }
  // Also catches an empty body, so that size - 1 below cannot wrap.
  if (first >= size) return RangeAnswer::Unsatisfiable;
  range = {first, std::min(last, size - 1)};
  return RangeAnswer::Part;
}

bool noneMatchHits(std::string_view if_none_match, std::string_view etag) {
  // Drops the weak mark, so W/"a" and "a" compare equal; the quotes stay part of the tag.
  auto opaque = [](std::string_view tag) {
    tag = trimmed(tag);
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    return tag;
  };
  if (trimmed(if_none_match) == "*") return true;
  const std::string_view wanted = opaque(etag);
  while (!if_none_match.empty()) {
    const size_t comma = if_none_match.find(',');
    if (opaque(if_none_match.substr(0, comma)) == wanted) return true;
    if (comma == std::string_view::npos) break;
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace kaiwa::http
