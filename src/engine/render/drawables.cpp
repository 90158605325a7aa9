/*
 * Loads the drawable components' settings from named fields and computes the geometry that depends
 * on the owning object's transform. Canvas::onCreate works from whatever design size and world
 * height are set by then, so setFields has to run first for loaded values to count. Both camera
 * conversions take their pixel rectangle from viewportPixels, which keeps them inverses of each
 * other while the viewport and orthographic size are positive.
 */
#include "engine/render/drawables.h"

#include "engine/core/field_reader.h"
#include "engine/core/object.h"

namespace kaiwa {

namespace {
HAlign readHAlign(const FieldReader& f, HAlign fallback) {
  std::string s;
  if (!f.read("align", s)) return fallback;
  if (s == "left") return HAlign::Left;
  if (s == "right") return HAlign::Right;
  // The fallback covers only a failed read; an unrecognised word, even "Left" with a capital,
  // gives Center.
  return HAlign::Center;
}
VAlign readVAlign(const FieldReader& f, VAlign fallback) {
  std::string s;
  if (!f.read("valign", s)) return fallback;
  if (s == "top") return VAlign::Top;
  if (s == "bottom") return VAlign::Bottom;
  return VAlign::Middle;
}
}  // namespace

void ShapeFields::readShape(const FieldReader& f) {
  f.read("size", size);
  f.read("color", color);
  f.read("corner_radius", corner_radius);
  f.read("texture", texture);
  f.read("behind_parent", behind_parent);
}

void TextLabel::setFields(const FieldReader& f) {
  f.read("text", text);
  f.read("font_size", font_size);
  f.read("color", color);
  align = readHAlign(f, align);
  valign = readVAlign(f, valign);
  f.read("wrap_width", wrap_width);
  f.read("line_spacing", line_spacing);
  f.read("outline_color", outline_color);
  f.read("outline_width", outline_width);
  f.read("offset", offset);
  f.read("max_height", max_height);
  f.read("min_font_size", min_font_size);
  f.read("bubble_color", bubble_color);
  f.read("bubble_radius", bubble_radius);
  f.read("bubble_padding", bubble_padding);
  f.read("behind_parent", behind_parent);
}

void UIImage::setFields(const FieldReader& f) {
  readShape(f);
  f.read("fill_amount", fill_amount);
}

void RawImage::setFields(const FieldReader& f) {
  f.read("size", size);
  f.read("color", color);
  f.read("texture", texture);
}

void Canvas::setFields(const FieldReader& f) {
  f.read("design_size", design_size);
  f.read("world_height", world_height);
}

void Canvas::onCreate() {
  // The canvas object's scale turns UI units into world units for the whole subtree.
  if (design_size.y > 0.0f) {
    // One factor for both axes keeps proportions: by default 10 / 1136, so 640 units of width
    // become about 5.63 world units.
    float s = world_height / design_size.y;
    object().setLocalScale({s, s});
  }
}

void ClipViewport::setFields(const FieldReader& f) {
  f.read("size", size);
}

Box ClipViewport::worldBox() const {
  Vec2 scale = object().worldScale();
  Vec2 centre = object().worldPosition();
  Vec2 half{size.x * 0.5f * scale.x, size.y * 0.5f * scale.y};
  return {centre - half, centre + half};
}

void Camera::setFields(const FieldReader& f) {
  f.read("orthographic_size", orthographic_size);
  f.read("viewport", viewport);
  f.read("background", background);
  f.read("letterbox", letterbox);
}

// Viewport values are fractions of the screen: y 0 and height 0.25 on 1000 pixels give h = 250 and
// y = 750, the bottom strip.
void Camera::viewportPixels(Vec2 screen, float& x, float& y, float& w, float& h) const {
  x = viewport.x * screen.x;
  w = viewport.width * screen.x;
  h = viewport.height * screen.y;
  // The viewport's y counts from the bottom; screen pixels from the top.
  y = screen.y - (viewport.y * screen.y + h);
}

Vec2 Camera::screenToWorld(Vec2 p, Vec2 screen) const {
  float x, y, w, h;
  viewportPixels(screen, x, y, w, h);
  // An empty viewport would make the division below fail, so every point maps to the camera's
  // centre.
  if (h <= 0.0f || w <= 0.0f) return object().worldPosition();
  // With orthographic_size 5 and h = 1000 a pixel is 0.01 units; 100 pixels above the centre is
  // one unit up, hence the subtraction for y.
  float units_per_pixel = 2.0f * orthographic_size / h;
  Vec2 centre = object().worldPosition();
  return {centre.x + (p.x - (x + w * 0.5f)) * units_per_pixel,
          centre.y - (p.y - (y + h * 0.5f)) * units_per_pixel};
}

Vec2 Camera::worldToScreen(Vec2 world, Vec2 screen) const {
  float x, y, w, h;
  viewportPixels(screen, x, y, w, h);
  // Guards the division; the result is then the viewport's top-left corner, not its centre.
  if (orthographic_size <= 0.0f) return {x, y};
  float pixels_per_unit = h / (2.0f * orthographic_size);
  Vec2 centre = object().worldPosition();
  return {x + w * 0.5f + (world.x - centre.x) * pixels_per_unit,
          y + h * 0.5f - (world.y - centre.y) * pixels_per_unit};
}

}  // namespace kaiwa
