#pragma once
// A bot's eyes and finger: finds a button on screen by its object name (the input code's
// name), tells what the player would hit at a screen point (the topmost live collider, as the
// input tracking sees it), reads text labels, and presses through the world's pointer device.
// Nothing here calls game code: a press reaches the game the way a finger's does, one phase
// per frame, so a button that something covers cannot be pressed.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {
class Camera;
class GameObject;
class World;
}  // namespace kaiwa

namespace kaiwa::bots {

// A button as the player sees it: the object, and the centre of its collider on screen.
struct Spot {
  kaiwa::GameObject* object = nullptr;
  Vec2 screen;
};

class Screen {
 public:
  explicit Screen(kaiwa::World& world) : world_(world) {}

  // "System/Main Camera", or null.
  kaiwa::Camera* camera() const;

  // The first live object named `name` below `root` (or `root` itself) that is active in the
  // hierarchy and carries an enabled collider; none when it is hidden, missing or off screen.
  std::optional<Spot> button(kaiwa::GameObject* root, std::string_view name) const;
  // The object of the topmost collider at a screen point, or null over empty screen.
  kaiwa::GameObject* topmostAt(Vec2 screen) const;
  // True when a press at `spot` would land on its own button.
  bool pressable(const Spot& spot) const { return topmostAt(spot.screen) == spot.object; }
  // Inside the screen and the camera's viewport.
  bool onScreen(Vec2 screen) const;

  // The text of the label at `path` below `root` when that object is active; "" otherwise.
  std::string text(kaiwa::GameObject* root, std::string_view path) const;
  // True when the object at `path` below `root` exists and is active in the hierarchy.
  bool shown(kaiwa::GameObject* root, std::string_view path) const;

  // Press and release at one point: the game sees Began in the next frame, Ended in the one
  // after.
  void tap(Vec2 screen);
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);

 private:
  kaiwa::World& world_;
};

// The root of the tree `o` belongs to.
kaiwa::GameObject* rootOf(kaiwa::GameObject* o);

}  // namespace kaiwa::bots
