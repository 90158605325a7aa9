#pragma once
// Where the game draws the texts of the data file, as a window of a given size draws them: a
// chat message in its side's bubble, a candidate in its cell of the answer panel, an
// elimination hint in the hint panel. Each place is a text label of a template; its pixel
// sizes come from the label's fields, the scales above it and the canvas or camera it sits
// under, letterboxed as the camera fits its aspect, through the draw list's own conversion
// (setLabelLayout). The content check lays texts out here with the game's font, so it prints
// and judges exactly the lines and sizes the window shows.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/types.h"
#include "engine/render/draw_list.h"
#include "engine/text/text_layout.h"

namespace kaiwa::game {

enum class TextPlace { LeftMessage, RightMessage, Candidate, Hint };

struct TextPlacesResult;

class TextPlaces {
 public:
  // Reads the main scene and the templates under `resources` (the content's Resources
  // folder) for a window of `window` pixels.
  static TextPlacesResult read(const std::string& resources, Vec2 window);

  const TextStyle& style(TextPlace place) const { return styles_[static_cast<int>(place)]; }
  TextLayout layout(TextPlace place, std::string_view text, const FontAtSize& font) const {
    return layoutText(text, style(place).layoutBox(), font);
  }

 private:
  TextStyle styles_[4];
};

struct TextPlacesResult {
  std::optional<TextPlaces> places;
  std::string error;  // what is missing, when there are no places
};

}  // namespace kaiwa::game
