#pragma once
// Small value types shared by every engine piece.

#include <cstdint>
#include <string>
#include <variant>

namespace kaiwa {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
};

// Colour channels 0..1, as an engine's colour type.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// Axis-aligned box in world units; edges belong to the box.
struct Box {
  Vec2 min;
  Vec2 max;
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// Normalised rectangle (x, y from the bottom-left, width, height; each 0..1), as a camera's
// viewport.
struct ViewRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The one argument a named message may carry.
using MessageArg = std::variant<std::monostate, int, bool, std::string>;

// Drawing layers, bottom to top.
enum class Layer : uint8_t { Screen = 0, Overlay = 1, Popup = 2, Advert = 3, Fade = 4 };

}  // namespace kaiwa
