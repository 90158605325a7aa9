#pragma once
// The data components a back end draws. They hold what to draw and nothing else; the sdl back
// end walks them in drawing order (layer, sorting order, tree order), the headless one ignores
// them. Sizes are in the object's local units (scaled by the object's world scale).

#include <string>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace kaiwa {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// What sprites and UI images share: a rounded rectangle, or a texture when `texture` is set,
// tinted by `color`. A plain struct, not a component, so a look-up for one never finds the other.
struct ShapeFields {
  void readShape(const FieldReader& f);
  Vec2 size{1.0f, 1.0f};
  Color color;
  float corner_radius = 0.0f;
  std::string texture;  // resource path such as "Faces/face_00.png"; empty draws a flat shape
  bool behind_parent = false;  // drawn before its parent's own drawables (a button's ledge)
};

// A flat rounded rectangle or a texture: artwork and buttons.
class Sprite : public Component, public ShapeFields {
 public:
  void setFields(const FieldReader& f) override { readShape(f); }
  DrawRole drawRole() const override { return DrawRole::Sprite; }
};

// A text label; lines are broken by the engine's Japanese line breaker at `wrap_width`.
//
// A label may have a box: with `max_height` set, its font shrinks from `font_size` one pixel
// at a time, down to `min_font_size`, until the wrapped block is no taller than the box. With
// `bubble_color` visible, a rounded rectangle is drawn behind the text, as wide and as tall
// as the drawn lines plus `bubble_padding` on each side; the lines then start at the bubble's
// left edge (centred for a centred label) rather than inside the whole wrap width.
class TextLabel : public Component {
 public:
  void setFields(const FieldReader& f) override;
  DrawRole drawRole() const override { return DrawRole::TextLabel; }
  std::string text;
  float font_size = 24.0f;  // in local units
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  float wrap_width = 0.0f;    // 0: no wrapping
  float line_spacing = 1.0f;  // multiple of the font's line height
  Color outline_color{0.0f, 0.0f, 0.0f, 0.0f};
  float outline_width = 0.0f;
  Vec2 offset;                 // the anchor's distance from the object, in local units
  float max_height = 0.0f;     // 0: no box, the text takes the height it needs
  float min_font_size = 0.0f;  // 0 or above font_size: the font never shrinks
  Color bubble_color{0.0f, 0.0f, 0.0f, 0.0f};
  float bubble_radius = 0.0f;
  Vec2 bubble_padding;
  bool behind_parent = false;  // drawn before its parent's own drawables (outline copies)
};

// A UI image: a rectangle or texture with a horizontal fill amount from the left (bars).
class UIImage : public Component, public ShapeFields {
 public:
  void setFields(const FieldReader& f) override;
  DrawRole drawRole() const override { return DrawRole::UIImage; }
  float fill_amount = 1.0f;  // 0..1
};

// A raw image showing a texture as given (face pictures).
class RawImage : public Component {
 public:
  void setFields(const FieldReader& f) override;
  DrawRole drawRole() const override { return DrawRole::RawImage; }
  Vec2 size{1.0f, 1.0f};
  Color color;
  std::string texture;
};

// Maps UI units to world units: a canvas's subtree is laid out in UI units (a design of
// 640 x 1136 by default) and scaled so the design height fills `world_height`.
class Canvas : public Component {
 public:
  void setFields(const FieldReader& f) override;
  void onCreate() override;
  Vec2 design_size{640.0f, 1136.0f};
  float world_height = 10.0f;
};

// Clips the drawing of its subtree to its rectangle (the scroll view's viewport).
class ClipViewport : public Component {
 public:
  void setFields(const FieldReader& f) override;
  DrawRole drawRole() const override { return DrawRole::ClipViewport; }
  Vec2 size{1.0f, 1.0f};
  Box worldBox() const;
};

// An orthographic camera. `orthographic_size` is half the view's height in world units; the
// view's centre is the object's world position.
class Camera : public Component {
 public:
  void setFields(const FieldReader& f) override;
  DrawRole drawRole() const override { return DrawRole::Camera; }
  float orthographic_size = 5.0f;
  ViewRect viewport;
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  // What the screen shows outside the viewport; fully transparent leaves the back end's black.
  Color letterbox{0.0f, 0.0f, 0.0f, 0.0f};

  // Screen pixels (origin top-left) to world units, for a screen of the given size.
  Vec2 screenToWorld(Vec2 screen, Vec2 screen_size) const;
  Vec2 worldToScreen(Vec2 world, Vec2 screen_size) const;
  // The viewport in screen pixels (origin top-left): x, y, width, height.
  void viewportPixels(Vec2 screen_size, float& x, float& y, float& w, float& h) const;
};

}  // namespace kaiwa
