/*
 * Checks a message against the box of a template's text label without opening a font.
 * readMessageBox takes the box from the template's JSON, and messageTooLong runs fitText on it
 * with estimated metrics and words the complaint. In both, an empty optional is an ordinary answer
 * to be tested for: no usable box from the first, no problem from the second.
 */
#include "game/presentation/message_fit.h"

#include <cmath>

#include "engine/core/field_reader.h"
#include "engine/core/json.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

namespace {

// Looks at an object's own components before its children, so a label on the root wins over any
// deeper one. The pointer leads into the parsed tree and is valid only while that lives.
const kaiwa::Json* findLabel(const kaiwa::Json& object) {
  for (const kaiwa::Json& c : object["components"].items())
    if (c["type"].asString() == "TextLabel") return &c;
  for (const kaiwa::Json& child : object["children"].items())
    if (const kaiwa::Json* found = findLabel(child)) return found;
  return nullptr;
}

std::string units(float v) {
  return std::to_string(static_cast<long>(std::lround(v)));
}

}  // namespace

std::optional<MessageBox> readMessageBox(const std::string& prefab_file) {
  kaiwa::JsonResult parsed = kaiwa::parseJsonFile(prefab_file);
  if (!parsed.ok()) return std::nullopt;
  const kaiwa::Json* fields = findLabel(parsed.value);
  if (!fields) return std::nullopt;
  kaiwa::TextLabel label;
  label.setFields(kaiwa::FieldReader(*fields));
  // Written as negated comparisons so that a NaN is refused along with zero and negative values.
  if (!(label.max_height > 0.0f) || !(label.font_size > 0.0f)) return std::nullopt;
  MessageBox m;
  m.box.width = label.wrap_width;
  m.box.height = label.max_height;
  m.box.font_size = label.font_size;
  m.box.min_font_size = label.min_font_size;
  m.box.line_spacing = label.line_spacing;
  return m;
}

std::optional<std::string> messageTooLong(const MessageBox& m, std::string_view text) {
  const kaiwa::FitResult fit = kaiwa::fitText(text, m.box, kaiwa::estimatedMetrics());
  if (fit.fits) return std::nullopt;
  return "too long for its row: " + std::to_string(fit.lines.size()) + " lines even at the " +
         "smallest size " + units(fit.font_size) + " need " + units(fit.height) +
         " units, the bubble holds " + units(m.box.height);
}

}  // namespace kaiwa::game
