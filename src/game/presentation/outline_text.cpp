/*
 * Draws an outline by keeping four coloured copies of a text label around it. onStart finds the
 * base label on its own object and collects or creates the copies; lateTick then refreshes them
 * from the base every frame. Labels are held through handles and looked up on each use, so one
 * that has gone is skipped.
 */
#include "game/presentation/outline_text.h"

#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

void OutlineText::setFields(const kaiwa::FieldReader& f) {
  f.read("outlineColor", outlineColor);
  f.read("size", size);
}

void OutlineText::onStart() {
  auto* base = object().getComponent<kaiwa::TextLabel>();
  if (!base) return;
  baseTextMesh = base->handle<kaiwa::TextLabel>();
  object().setSortingOrder(0);
  textMeshes.clear();
  const auto& children = object().children();
  // Only the first four children are looked at, and one without a label still uses up a place.
  // With three children of which two carry labels, two copies are made below.
  for (size_t i = 0; i < children.size() && i < 4; ++i)
    if (auto* label = children[i]->getComponent<kaiwa::TextLabel>())
      textMeshes.push_back(label->handle<kaiwa::TextLabel>());
  if (textMeshes.size() < 4) {
    auto made = GenerateTextMeshes(*base, 4 - textMeshes.size());
    textMeshes.insert(textMeshes.end(), made.begin(), made.end());
  }
}

std::vector<kaiwa::Handle<kaiwa::TextLabel>> OutlineText::GenerateTextMeshes(kaiwa::TextLabel& base,
                                                                             size_t count) {
  std::vector<kaiwa::Handle<kaiwa::TextLabel>> copies;
  for (size_t i = 0; i < count; ++i) {
    kaiwa::GameObject& child = base.object().createChild(base.object().name() + " copy font");
    child.setLocalScale({1.0f, 1.0f});
    auto& label = child.addComponent<kaiwa::TextLabel>();
    UpdateFont(base, label);
    copies.push_back(label.handle<kaiwa::TextLabel>());
  }
  return copies;
}

// Leaves the colour alone; lateTick sets it from outlineColor. The cleared bubble and zero outline
// width keep a copy from drawing decorations of its own.
void OutlineText::UpdateFont(const kaiwa::TextLabel& base, kaiwa::TextLabel& copy) {
  copy.text = base.text;
  copy.font_size = base.font_size;
  copy.align = base.align;
  copy.valign = base.valign;
  copy.wrap_width = base.wrap_width;
  copy.line_spacing = base.line_spacing;
  copy.offset = base.offset;
  copy.max_height = base.max_height;
  copy.min_font_size = base.min_font_size;
  copy.bubble_color = {0.0f, 0.0f, 0.0f, 0.0f};
  copy.outline_width = 0.0f;
  copy.behind_parent = true;
}

void OutlineText::lateTick() {
  const kaiwa::TextLabel* base = baseTextMesh.get();
  if (!base) return;
  // The position in textMeshes chooses the direction, so a lost copy is skipped rather than
  // removed, which would shift the others.
  for (size_t i = 0; i < textMeshes.size() && i < fontPositions.size(); ++i) {
    kaiwa::TextLabel* copy = textMeshes[i].get();
    if (!copy) continue;
    copy->object().setSortingOrder(0);
    UpdateFont(*base, *copy);
    copy->color = outlineColor;
    // With size 0.1 the first copy sits at (-0.1, 0) and the third at (0, 0.1).
    copy->object().setLocalPosition({fontPositions[i][0] * size, fontPositions[i][1] * size});
  }
}

void OutlineText::Ondestroy() {
  for (auto& copy : textMeshes)
    if (kaiwa::TextLabel* label = copy.get()) world().destroy(label->object());
  // Leaves lateTick nothing to update; the base label stays.
  textMeshes.clear();
}

void setTextMeshSortingOrder::setFields(const kaiwa::FieldReader& f) {
  f.read("SortingOrder", SortingOrder);
}

void setTextMeshSortingOrder::tick() {
  object().setSortingOrder(SortingOrder);
}

}  // namespace kaiwa::game
