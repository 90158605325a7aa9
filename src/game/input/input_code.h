#pragma once
// Follows the pointer once per frame tick and turns presses on named colliders into input
// codes. A press on a button tints it; a release over the same button writes that button's
// code into slot 0 of `input_status`, where the dispatcher's late tick of the same frame finds
// it. The slots are read and consumed through MainProcessCode's queries; InputCode itself only
// writes them (and clears them when the dispatcher asks).
//
// Slot 1 of every array exists for a second pointer and is only ever cleared: the engine
// reports the first touch alone.

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"
#include "engine/render/drawables.h"

namespace kaiwa {
class BoxCollider;
class GameObject;
}  // namespace kaiwa

namespace kaiwa::game {

class InputCode : public kaiwa::Component {
 public:
  static constexpr int32_t MODE_SINGLE = 0;
  static constexpr int32_t MODE_DOUBLE = 1000;
  static constexpr int32_t INPUT_TYPE_MOUSE = 0;
  static constexpr int32_t INPUT_TYPE_TOUCH = 1;
  // Multiplied into the pressed object's drawables; white is no tint.
  static constexpr Color kPressedTint{0.75f, 0.75f, 0.75f, 1.0f};
  static constexpr Color kReleasedTint{1.0f, 1.0f, 1.0f, 1.0f};

  // The last downward ray query: the collider hit (a handle, so a later frame never reaches a
  // freed one), how far below the start point, and where.
  struct RayHit2D {
    kaiwa::Handle<kaiwa::BoxCollider> collider;
    float distance = 0.0f;
    Vec2 point;
  };

  void onStart() override;
  void tick() override;
  unsigned frameHooks() const override { return kTick; }

  // MODE_DOUBLE asks the engine for multi-touch, MODE_SINGLE for one touch; other values only
  // leave the engine as it was.
  void setMode(int32_t mode_param);
  void clearInput();
  static float checkInputDistance(float dx, float dy, float nx, float ny);
  // The release over a button: its code (or the released cell's) into slot i.
  void checkInputUp(int i);

  // Whether the engine was asked for multi-touch reports (the engine always gives one touch).
  bool multiTouchEnabled() const { return multi_touch_enabled_; }

  // Instance fields.
  Vec2 tapPoint2D;
  kaiwa::Handle<kaiwa::BoxCollider> collition2D;
  RayHit2D hit2D;
  kaiwa::Handle<kaiwa::GameObject> hitObject2D;
  kaiwa::Handle<kaiwa::Camera> Camera;
  int32_t input_type = INPUT_TYPE_TOUCH;

  // Per-pointer slots.
  int32_t mode = MODE_SINGLE;
  std::array<int32_t, 2> input_status{};
  std::array<int32_t, 2> input_down_status{};
  std::array<float, 2> input_time{};
  std::array<int32_t, 2> input_down_x{}, input_down_y{};
  std::array<int32_t, 2> input_now_x{}, input_now_y{};
  std::array<int32_t, 2> input_up_x{}, input_up_y{};
  std::array<float, 2> input_world_down_x{}, input_world_down_y{};
  std::array<float, 2> input_world_now_x{}, input_world_now_y{};
  std::array<float, 2> input_world_up_x{}, input_world_up_y{};

 private:
  enum class Phase { Began, Moved, Ended, Other, Cancelled };
  void track(Phase phase, Vec2 screen);
  void began(Vec2 screen);
  void moved(Vec2 screen);
  void ended(Vec2 screen);
  // Point query at a screen position; true when a collider was found.
  bool hitTest(Vec2 screen);
  // Ray query from tapPoint2D; the object hit, or null.
  kaiwa::GameObject* castRay();
  void tint(kaiwa::GameObject& object, Color color);
  void untintHitObject();

  bool multi_touch_enabled_ = false;
  bool warned_no_camera_ = false;
};

}  // namespace kaiwa::game
