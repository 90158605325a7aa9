/*
 * Saves a window placement as one line of JSON and reads it back, giving nothing when the file or
 * the size in it is unusable.
 */
#include "engine/sdl/window_memory.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/json.h"

namespace kaiwa::sdl {

namespace {

// A whole number in [min, max], or none.
std::optional<int> wholeIn(const Json& v, int min, int max) {
  if (!v.isNumber()) return std::nullopt;
  const double d = v.asNumber();
  // Written as a negated range test so that NaN fails too. The range also keeps the cast within
  // int, and 450.5 is refused, not rounded.
  if (!(d >= min && d <= max) || std::floor(d) != d) return std::nullopt;
  return static_cast<int>(d);
}

}  // namespace

std::optional<WindowPlacement> readWindowPlacement(const std::string& path) {
  JsonResult r = parseJsonFile(path);
  if (!r.ok() || !r.value.isObject()) return std::nullopt;
  const auto width = wholeIn(r.value["width"], 64, 8192);
  const auto height = wholeIn(r.value["height"], 64, 8192);
  if (!width || !height) return std::nullopt;
  WindowPlacement p;
  p.width = *width;
  p.height = *height;
  const auto x = wholeIn(r.value["x"], -65536, 65536);
  const auto y = wholeIn(r.value["y"], -65536, 65536);
  // The position counts only as a pair; without it the size is still restored and x and y keep
  // their defaults.
  if (x && y) {
    p.x = *x;
    p.y = *y;
  }
  p.fullscreen = r.value["fullscreen"].asBool(false);
  return p;
}

bool writeWindowPlacement(const std::string& path, const WindowPlacement& p) {
  std::ostringstream text;
  // Only numbers and true or false are written, so nothing needs escaping.
  text << "{\"x\":" << p.x << ",\"y\":" << p.y << ",\"width\":" << p.width
       << ",\"height\":" << p.height << ",\"fullscreen\":" << (p.fullscreen ? "true" : "false")
       << "}\n";
  return writeFileReplacing(path, text.str());
}

}  // namespace kaiwa::sdl
