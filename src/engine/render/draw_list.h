#pragma once
// One frame's picture as a flat list of screen-space commands, built from the world's data
// components. The list is in drawing order (each camera in tree order; within a camera by
// layer, sorting order, then tree order, the same order the colliders use), carries every
// inherited value resolved (alpha multiplied down the tree, clip viewports intersected with
// the camera's viewport) and holds no SDL types, so tests can read it and any back end can
// draw it. Two equal lists draw the same pixels, which lets a back end skip an idle frame.
//
// Geometry: a sprite, UI image or raw image is centred on its object; its size is in the
// object's local units times the world scale (a negative scale flips a texture). A text
// label's object position is its anchor: `align` puts the block's left edge, centre or right
// edge there (lines of a wrapped block align inside the wrap width), `valign` its top,
// middle or bottom; a label's `offset` moves the anchor off its object. An object whose label,
// sprite or UI image is marked `behind_parent` is drawn right before its parent object's own
// drawables (outline copies, a button's ledge).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/types.h"
#include "engine/render/drawables.h"
#include "engine/text/text_layout.h"

namespace kaiwa {

class Camera;
class GameObject;
class World;

// Whole screen pixels, origin top-left.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  PixelRect intersect(const PixelRect& o) const;
  // The smallest rectangle holding both (an empty one adds nothing).
  PixelRect unite(const PixelRect& o) const;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Pixel edges of a float rectangle, rounded the same way everywhere so that a shape and the
// clip of the same box meet exactly. Huge and non-finite values are clamped.
PixelRect pixelRect(float x, float y, float w, float h);

// The largest font size drawn, in pixels; larger labels are drawn at this size.
inline constexpr int kMaxFontPixels = 512;
// No screen is this wide: a label wraps at this width at the most, so that no line asks for a
// surface of unbounded size.
inline constexpr float kMaxLinePixels = 8192.0f;

// How a text label is drawn, in pixels. Two equal styles draw the same pixels.
struct TextStyle {
  std::string text;
  int font_px = 0;
  Color color;
  Color outline_color;
  int outline_px = 0;
  float wrap_px = 0.0f;  // 0: no wrapping
  float line_spacing = 1.0f;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  float max_h_px = 0.0f;  // 0: no box; else the font shrinks until the block fits
  int min_font_px = 0;    // the smallest size it shrinks to
  Color bubble_color{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no bubble
  float bubble_radius_px = 0.0f;
  float bubble_pad_x_px = 0.0f;
  float bubble_pad_y_px = 0.0f;
  bool bubbled() const { return bubble_color.a > 0.0f; }
  // What the layout (engine/text/text_layout.h) needs of this style.
  LayoutBox layoutBox() const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Sets the sizes of `style` that decide a label's layout (font, wrap width, line spacing, box
// and smallest size) from `label` at `unit_x` / `unit_y` pixels per local unit across and up.
// False when the font would be under a pixel: the label is not drawn.
bool setLabelLayout(TextStyle& style, const TextLabel& label, float unit_x, float unit_y);

enum class DrawKind : uint8_t {
  Clear,  // fill `rect` with `color`, no blending (a camera's background)
  Shape,  // flat rectangle with rounded corners
  Image,  // texture
  Text,   // text label; `x`, `y` is the anchor
};

struct DrawCommand {
  DrawKind kind = DrawKind::Shape;
  float x = 0.0f;  // top-left, pixels
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  Color color;          // alpha includes the alpha inherited down the tree
  float radius = 0.0f;  // corner radius in pixels (shapes)
  float fill = 1.0f;    // horizontal fill from the left, 0..1
  bool flip_x = false;
  bool flip_y = false;
  std::string texture;  // resource path (images)
  TextStyle text;
  PixelRect clip;  // nothing outside it is drawn

  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// A camera as the draw list sees it: the same mapping as Camera::worldToScreen.
struct CameraView {
  Vec2 centre;
  float pixels_per_unit = 0.0f;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // viewport, pixels
  static CameraView of(const Camera& camera, Vec2 screen_size);
  Vec2 toScreen(Vec2 world) const;
};

struct DrawListOptions {
  // Labels whose clip hides them wholly are left out (a timeline's rows scrolled away). Off:
  // every label is in the list, to be clipped when drawn; the pixels are the same.
  bool cull_hidden_labels = true;
};

// Everything live and active in the world, seen by every live and active camera.
std::vector<DrawCommand> buildDrawList(const World& world, Vec2 screen_size,
                                       DrawListOptions options = {});

}  // namespace kaiwa
