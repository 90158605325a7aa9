#pragma once
// Draw commands built by hand for the renderer's tests: a clear, a shape, a picture of a face
// and a label (bubbled or not), each at the place and in the clip given.

#include "engine/render/draw_list.h"

namespace kaiwa::testing {

inline DrawCommand clearOf(PixelRect r, Color colour) {
  DrawCommand c;
  c.kind = DrawKind::Clear;
  c.x = static_cast<float>(r.x), c.y = static_cast<float>(r.y);
  c.w = static_cast<float>(r.w), c.h = static_cast<float>(r.h);
  c.color = colour;
  c.clip = r;
  return c;
}

inline DrawCommand shapeOf(float x, float y, float w, float h, Color colour, PixelRect clip,
                           float radius = 0.0f, float fill = 1.0f) {
  DrawCommand c;
  c.kind = DrawKind::Shape;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.color = colour;
  c.clip = clip;
  c.radius = radius;
  c.fill = fill;
  return c;
}

inline DrawCommand imageOf(float x, float y, float size, PixelRect clip,
                           Color colour = {1, 1, 1, 1}) {
  DrawCommand c;
  c.kind = DrawKind::Image;
  c.x = x, c.y = y, c.w = size, c.h = size;
  c.color = colour;
  c.texture = "Faces/face_00.png";
  c.clip = clip;
  return c;
}

inline DrawCommand labelOf(const char* text, float x, float y, PixelRect clip,
                           bool bubbled = false) {
  DrawCommand c;
  c.kind = DrawKind::Text;
  c.x = x, c.y = y;
  c.text.text = text;
  c.text.font_px = 18;
  c.text.color = {0.1f, 0.1f, 0.1f, 1.0f};
  c.color = c.text.color;
  c.text.wrap_px = 150;
  if (bubbled) {
    c.text.bubble_color = {1.0f, 1.0f, 1.0f, 1.0f};
    c.text.bubble_radius_px = 12;
    c.text.bubble_pad_x_px = 8;
    c.text.bubble_pad_y_px = 5;
  }
  c.clip = clip;
  return c;
}

}  // namespace kaiwa::testing
