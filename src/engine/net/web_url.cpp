#include "engine/net/web_url.h"

#include <algorithm>
#include <cctype>

namespace kaiwa {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Kept short in messages: the scheme of a refused URL is outside input of any length.
std::string quoted(std::string_view text) {
  constexpr size_t kMax = 24;
  std::string result(1, '"');
  result += text.substr(0, kMax);
  if (text.size() > kMax) result += "...";
  result += '"';
  return result;
}

}  // namespace

std::string webUrlProblem(std::string_view url) {
  if (url.empty()) return "empty URL";
  // Checked here rather than left to libcurl: an embedded NUL would silently cut the URL short.
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return "URL contains a space or control character";
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "URL has no scheme";
  const std::string_view scheme = url.substr(0, colon);
  if (!equalsIgnoringCase(scheme, "http") && !equalsIgnoringCase(scheme, "https")) {
    return "unsupported URL scheme " + quoted(scheme) + " (only http and https are fetched)";
  }
  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/' || rest[2] == '?' ||
      rest[2] == '#') {
    return "URL has no host";
  }
  return {};
}

std::string webUrlForLog(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string shown(url);
  if (const size_t authority = url.find("://"); authority != std::string_view::npos) {
    const size_t host = authority + 3;
    const size_t path = std::min(url.find('/', host), url.size());
    const size_t at = url.substr(0, path).rfind('@');
    if (at != std::string_view::npos && at >= host) {
      shown = std::string(url.substr(0, host)) + std::string(url.substr(at + 1));
    }
  }
  // A refused URL is outside input: keep it to one readable line.
  constexpr size_t kMaxShown = 200;
  if (shown.size() > kMaxShown) shown = shown.substr(0, kMaxShown) + "...";
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace kaiwa
