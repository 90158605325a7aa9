#pragma once
// Outlined text for a text label: four copies of the label in the outline colour, shifted
// left, right, up and down by `size`, drawn behind it. Every late tick the copies take the
// base label's text and layout again, so a change of the label shows on its outline at the
// latest one frame later. The copies are children of the label's object: they move, hide and
// go with it.
//
// A label may bring its copies ready-made as its first children; what it lacks of four is
// made here, so there are always four. The copies never draw the label's bubble.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {
class TextLabel;
}

namespace kaiwa::game {

class OutlineText : public kaiwa::Component {
 public:
  // Offset direction of each copy in the label's local space; the third value (depth) has no
  // use in a 2D scene and is kept for the record.
  static constexpr std::array<std::array<float, 3>, 4> fontPositions{
      {{-1.0f, 0.0f, 0.1f}, {1.0f, 0.0f, 0.1f}, {0.0f, 1.0f, 0.1f}, {0.0f, -1.0f, 0.1f}}};

  void setFields(const kaiwa::FieldReader& f) override;
  void onStart() override;
  void lateTick() override;
  unsigned frameHooks() const override { return kaiwa::kLateTick; }

  // Makes `count` copies of `base` as children of its object and returns their labels.
  std::vector<kaiwa::Handle<kaiwa::TextLabel>> GenerateTextMeshes(kaiwa::TextLabel& base,
                                                                  size_t count = 4);
  static void UpdateFont(const kaiwa::TextLabel& base, kaiwa::TextLabel& copy);
  // Destroys the copies' objects now.
  void Ondestroy();

  kaiwa::Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float size = 0.1f;
  std::vector<kaiwa::Handle<kaiwa::TextLabel>> textMeshes;
  kaiwa::Handle<kaiwa::TextLabel> baseTextMesh;
};

// Pins the draw order of its object to `SortingOrder` every frame, whatever else sets it.
class setTextMeshSortingOrder : public kaiwa::Component {
 public:
  void setFields(const kaiwa::FieldReader& f) override;
  void tick() override;
  unsigned frameHooks() const override { return kaiwa::kTick; }

  int SortingOrder = 0;
};

}  // namespace kaiwa::game
