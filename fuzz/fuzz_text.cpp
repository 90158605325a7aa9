// Any bytes as a text label: repair and line breaking must terminate, keep every line valid
// UTF-8 and never crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/line_break.h"
#include "engine/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the line width.
  float width = static_cast<float>(data[0] % 40);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string clean = kaiwa::sanitizeUtf8(text);
  if (!kaiwa::isValidUtf8(clean)) std::abort();
  auto measure = [](std::string_view s) { return static_cast<float>(s.size()) * 0.5f; };
  for (const std::string& line : kaiwa::breakLines(text, width, measure)) {
    if (!kaiwa::isValidUtf8(line)) std::abort();
  }
  return 0;
}
