/*
 * Follows one pointer and leaves its state, or a button's code, in slot 0 of input_status. tick
 * reduces touch and mouse to one set of phases, and track passes each to its handler. The handlers
 * call hitTest before castRay, because the ray starts from the tapPoint2D that hitTest sets.
 * hitObject2D remembers the pressed object from began to ended, and without it a release stays a
 * plain INPUT_UP.
 */
#include "game/input/input_code.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

namespace {

constexpr std::string_view kCameraPath = "System/Main Camera";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The cell number after the last "_" of a cell's name; -1 unless it is a plain decimal
// number within the cell range.
int cellNumber(std::string_view name) {
  size_t underscore = name.rfind('_');
  // With no underscore the whole name is tried as the number; "INPUT_BUTTON_CELL_12" leaves "12".
  std::string_view digits = name.substr(underscore == std::string_view::npos ? 0 : underscore + 1);
  // Two digits are enough for the maximum of 64 and cannot overflow the int.
  if (digits.empty() || digits.size() > 2) return -1;
  int n = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars stops at the first character that is no digit, so "1a" reads as 1 and only the end
  // check refuses it; "-1" reads whole and fails the range check.
  if (error != std::errc() || end != digits.data() + digits.size()) return -1;
  return n >= 0 && n <= INPUT_BUTTON_CELL_MAX ? n : -1;
}

}  // namespace

void InputCode::onStart() {
  input_type = INPUT_TYPE_TOUCH;
  // The member Camera hides the type of that name here, hence the kaiwa:: prefix. A failed look-up
  // leaves the handle empty, which hitTest reports.
  if (auto* camera = world().findComponent<kaiwa::Camera>(kCameraPath))
    Camera = camera->handle<kaiwa::Camera>();
  setMode(MODE_SINGLE);
}

void InputCode::setMode(int32_t mode_param) {
  if (mode_param == MODE_DOUBLE)
    multi_touch_enabled_ = true;
  else if (mode_param == MODE_SINGLE)
    multi_touch_enabled_ = false;
  mode = mode_param;
}

// Only the status slots are cleared; hitObject2D stays, so a press under way can still give its
// code on release.
void InputCode::clearInput() {
  input_status = {INPUT_NULL, INPUT_NULL};
  input_down_status = {INPUT_NULL, INPUT_NULL};
}

float InputCode::checkInputDistance(float dx, float dy, float nx, float ny) {
  return std::hypot(nx - dx, ny - dy);
}

void InputCode::tick() {
  PointerDevice& pointer = world().pointer();
  if (input_type == INPUT_TYPE_TOUCH) {
    // The engine presents the mouse as the first touch, so this branch serves both.
    if (pointer.touchCount() == 0) return;
    Touch touch = pointer.touch();
    switch (touch.phase) {
      case TouchPhase::Began:
        track(Phase::Began, touch.position);
        break;
      case TouchPhase::Moved:
        track(Phase::Moved, touch.position);
        break;
      case TouchPhase::Ended:
        track(Phase::Ended, touch.position);
        break;
      case TouchPhase::Cancelled:
        track(Phase::Cancelled, touch.position);
        break;
      case TouchPhase::Stationary:
        track(Phase::Other, touch.position);
        break;
    }
  } else if (input_type == INPUT_TYPE_MOUSE) {
    Vec2 position = pointer.mousePosition();
    if (pointer.mouseButtonDown())
      track(Phase::Began, position);
    else if (pointer.mouseButton())
      track(Phase::Moved, position);
    else if (pointer.mouseButtonUp())
      track(Phase::Ended, position);
    else
      track(Phase::Other, position);
  } else {
    return;
  }
  if (mode == MODE_SINGLE && input_status[1] == input_status[0]) input_status[1] = INPUT_NULL;
}

void InputCode::track(Phase phase, Vec2 screen) {
  switch (phase) {
    case Phase::Began:
      began(screen);
      break;
    case Phase::Moved:
      moved(screen);
      break;
    case Phase::Ended:
      ended(screen);
      break;
    case Phase::Cancelled:
      // A touch the system took away ends no press: the button it began on must not stay
      // tinted, nor give its code to a later release.
      input_status[0] = INPUT_NULL;
      untintHitObject();
      break;
    case Phase::Other:
      // A finger held still and an idle mouse land here: the state goes back to null, but the tint
      // and the remembered press stay.
      input_status[0] = INPUT_NULL;
      break;
  }
}

void InputCode::began(Vec2 screen) {
  input_status[0] = INPUT_DOWN;
  // Holds the start time until ended turns it into the length of the press: down at 12.0 and up at
  // 12.5 leaves 0.5.
  input_time[0] = static_cast<float>(world().clock().real_time);
  bool found = hitTest(screen);
  input_down_x[0] = input_now_x[0] = static_cast<int32_t>(screen.x);
  input_down_y[0] = input_now_y[0] = static_cast<int32_t>(screen.y);
  input_world_down_x[0] = input_world_now_x[0] = tapPoint2D.x;
  input_world_down_y[0] = input_world_now_y[0] = tapPoint2D.y;
  if (!found) return;
  GameObject* hit = castRay();
  if (!hit) return;
  if (hit->name() == "INPUT_BUTTON_TOP") input_down_status[0] = INPUT_BUTTON_TOP;
  if (hit->name() == "INPUT_BUTTON_UNDER") input_down_status[0] = INPUT_BUTTON_UNDER;
  tint(*hit, kPressedTint);
  hitObject2D = hit->handle();
  // Replaces the INPUT_DOWN set above, so that state is left only by a press whose ray met no
  // object.
  input_status[0] = INPUT_NULL;
}

void InputCode::moved(Vec2 screen) {
  input_status[0] = INPUT_DOWNING;
  bool found = hitTest(screen);
  input_now_x[0] = static_cast<int32_t>(screen.x);
  input_now_y[0] = static_cast<int32_t>(screen.y);
  input_world_now_x[0] = tapPoint2D.x;
  input_world_now_y[0] = tapPoint2D.y;
  // Over a collider the press is kept, even if it is not the one pressed. Off all colliders the
  // press is dropped for good: sliding back before the release does not restore it, and the
  // release then gives no button code.
  if (found) {
    if (castRay()) input_status[0] = INPUT_NULL;
  } else if (hitObject2D) {
    untintHitObject();
  }
}

void InputCode::ended(Vec2 screen) {
  input_status[0] = INPUT_UP;
  input_time[0] = static_cast<float>(world().clock().real_time) - input_time[0];
  bool found = hitTest(screen);
  input_up_x[0] = static_cast<int32_t>(screen.x);
  input_up_y[0] = static_cast<int32_t>(screen.y);
  input_world_up_x[0] = tapPoint2D.x;
  input_world_up_y[0] = tapPoint2D.y;
  if (found) {
    // castRay comes first because it fills the hit2D that checkInputUp reads, and the untinting
    // comes last because it empties hitObject2D. If no name matches, INPUT_UP stays.
    if (castRay() && hitObject2D) {
      checkInputUp(0);
      untintHitObject();
    }
  } else if (hitObject2D) {
    untintHitObject();
  }
}

void InputCode::checkInputUp(int i) {
  if (i < 0 || i > 1) return;
  BoxCollider* collider = hit2D.collider.get();
  GameObject* pressed = hitObject2D.get();
  if (!collider || !pressed) return;
  const std::string& released_name = collider->object().name();
  const std::string& pressed_name = pressed->name();
  for (const ButtonCode& button : kButtonCodes) {
    if (released_name == button.name && pressed_name == button.name) input_status[i] = button.code;
  }
  // Cells need only the prefix in both names, and the released one decides: pressed on cell 1 and
  // released on cell 2 gives 40000002.
  if (contains(released_name, kCellNamePrefix) && contains(pressed_name, kCellNamePrefix)) {
    int n = cellNumber(released_name);
    if (n >= 0) {
      input_status[i] = INPUT_BUTTON_CELL_ + n;
    } else {
      world().log().write("input: cell '" + released_name + "' has no cell number 0 to " +
                          std::to_string(INPUT_BUTTON_CELL_MAX) +
                          "; the release gives no cell code");
    }
  }
}

bool InputCode::hitTest(Vec2 screen) {
  kaiwa::Camera* camera = Camera.get();
  if (!camera) {
    if (!warned_no_camera_) {
      world().log().write("input: no camera at '" + std::string(kCameraPath) +
                          "'; presses find no button");
      warned_no_camera_ = true;
    }
    // Point and collider are emptied too, so readers do not take an earlier query's result for
    // this one.
    tapPoint2D = {};
    collition2D.reset();
    return false;
  }
  tapPoint2D = camera->screenToWorld(screen, world().screenSize());
  BoxCollider* found = world().physics().overlapPoint(tapPoint2D);
  collition2D = found ? found->handle<BoxCollider>() : kaiwa::Handle<BoxCollider>();
  return found != nullptr;
}

GameObject* InputCode::castRay() {
  RayHit hit = world().physics().raycastDown(tapPoint2D);
  // Written on a miss as well, so checkInputUp finds an empty collider and not the one from an
  // earlier ray.
  hit2D.collider =
      hit.collider ? hit.collider->handle<BoxCollider>() : kaiwa::Handle<BoxCollider>();
  hit2D.distance = hit.distance;
  hit2D.point = hit.point;
  return hit.collider ? &hit.collider->object() : nullptr;
}

// The tint multiplies the object's own colours, so a release gives every drawable back the
// colour it was made with (a flat blue button stays blue, its white caption stays white).
void InputCode::tint(GameObject& object, Color color) {
  object.setTint(color);
}

void InputCode::untintHitObject() {
  if (GameObject* o = hitObject2D.get()) tint(*o, kReleasedTint);
  hitObject2D.reset();
}

}  // namespace kaiwa::game
