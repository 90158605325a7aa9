/*
 * Turns each frame's touch and wheel input into the local y of the content object. A tick applies
 * the wheel first, then takes the touch through press, drag and release, and lets a glide move the
 * content only while no press is held. Screen points go through the camera into world space and
 * then into the units of the content's parent, so offsets, limits and speed share one unit. The
 * drag keeps velocity_ up to date and the glide spends it, so whatever interrupts scrolling has to
 * zero it.
 */
#include "engine/input/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/drawables.h"

namespace kaiwa {

namespace {

// Searches depth first, an object's own camera before its children's. A dead or inactive object
// hides its whole subtree.
const Camera* firstCamera(const GameObject& o) {
  if (!o.alive() || !o.activeInHierarchy()) return nullptr;
  if (auto* c = o.getComponent<Camera>()) return c;
  for (auto& child : o.children())
    if (const Camera* c = firstCamera(*child)) return c;
  return nullptr;
}

// How quickly the glide speed follows the finger, per second.
constexpr float kVelocityResponse = 12.0f;

}  // namespace

void ScrollView::setFields(const FieldReader& f) {
  f.read("content", content_path);
  f.read("camera", camera_path);
  f.read("content_height", content_height);
  f.read("draggable", draggable);
  f.read("drag_threshold", drag_threshold);
  f.read("deceleration", deceleration);
  f.read("wheel_step", wheel_step);
}

void ScrollView::onCreate() {
  // Without content at this point rest_y_ stays 0, and positions are then measured from local y 0.
  if (GameObject* c = content()) rest_y_ = c->localPosition().y;
}

GameObject* ScrollView::content() const {
  return object().find(content_path);
}

const ClipViewport* ScrollView::viewport() const {
  if (auto* v = object().getComponent<ClipViewport>()) return v;
  GameObject* c = content();
  return c && c->parent() ? c->parent()->getComponent<ClipViewport>() : nullptr;
}

const Camera* ScrollView::camera() const {
  // Looked up on each call, so a camera that is switched off gives way to the first active one
  // under the roots.
  if (auto* c = world().findComponent<Camera>(camera_path); c && c->activeAndAlive()) return c;
  for (auto& root : world().roots())
    if (const Camera* c = firstCamera(*root)) return c;
  return nullptr;
}

float ScrollView::scrollPosition() const {
  GameObject* c = content();
  return c ? c->localPosition().y - rest_y_ : 0.0f;
}

void ScrollView::setScrollPosition(float position) {
  GameObject* c = content();
  // Only non-finite values are refused here; limits are left to the callers, so code can place the
  // content outside the drag range.
  if (!c || !std::isfinite(position)) return;
  c->setLocalPosition({c->localPosition().x, rest_y_ + position});
}

float ScrollView::visibleHeight() const {
  GameObject* c = content();
  const ClipViewport* v = viewport();
  if (!c || !v) return 0.0f;
  float parent_scale = c->parent() ? std::abs(c->parent()->worldScale().y) : 1.0f;
  Box box = v->worldBox();
  // A box 6 world units tall under a parent scaled by 0.01 is 600 units high. The absolute scale
  // keeps the height positive under a mirrored parent.
  return parent_scale > 0.0f ? (box.max.y - box.min.y) / parent_scale : 0.0f;
}

float ScrollView::viewportTop() const {
  GameObject* c = content();
  const ClipViewport* v = viewport();
  if (!c || !v) return 0.0f;
  GameObject* parent = c->parent();
  float scale = parent ? parent->worldScale().y : 1.0f;
  if (scale == 0.0f || !std::isfinite(scale)) return 0.0f;
  return (v->worldBox().max.y - (parent ? parent->worldPosition().y : 0.0f)) / scale;
}

float ScrollView::minScroll() const {
  // Taking the smaller bound keeps min <= max, which std::clamp requires: a range of (50, 20)
  // yields 20 for both ends.
  return code_range_ ? std::min(range_min_, range_max_) : 0.0f;
}

float ScrollView::maxScroll() const {
  if (code_range_) return range_max_;
  // Content 1000 high in a 600 window scrolls from 0 to 400; content shorter than the window gives
  // 0 and cannot move.
  float m = content_height - visibleHeight();
  return std::isfinite(m) && m > 0.0f ? m : 0.0f;
}

void ScrollView::setDragRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  code_range_ = true;
  range_min_ = min;
  range_max_ = max;
}

float ScrollView::clamp(float position) const {
  return std::clamp(position, minScroll(), maxScroll());
}

bool ScrollView::covered(Vec2 at) const {
  // A collider drawn above the view that is not part of it (an open panel's) takes the touch.
  const BoxCollider* top = world().physics().overlapPoint(at);
  if (!top || !drawnAfter(top->object(), object())) return false;
  // A hit on the view itself or on a descendant, such as a row's own collider, does not count as
  // cover.
  for (const GameObject* o = &top->object(); o; o = o->parent())
    if (o == &object()) return false;
  return true;
}

// Undoes the parent's y offset and scale. The value in out may be used only when this returns
// true.
bool ScrollView::localY(Vec2 screen, float& out) const {
  const Camera* cam = camera();
  GameObject* c = content();
  if (!cam || !c) return false;
  float world_y = cam->screenToWorld(screen, world().screenSize()).y;
  GameObject* parent = c->parent();
  float scale = parent ? parent->worldScale().y : 1.0f;
  if (scale == 0.0f || !std::isfinite(scale)) return false;
  out = (world_y - (parent ? parent->worldPosition().y : 0.0f)) / scale;
  return std::isfinite(out);
}

// With a step of 60, one positive notch takes position 200 to 140, and position 30 to the lower
// limit 0. Any running glide ends, so it cannot carry on from the new place.
void ScrollView::wheel(float notches) {
  const ClipViewport* v = viewport();
  const Camera* cam = camera();
  if (!draggable || !v || !cam || notches == 0.0f) return;
  const Vec2 at = cam->screenToWorld(world().pointer().mousePosition(), world().screenSize());
  if (!v->worldBox().contains(at) || covered(at)) return;
  velocity_ = 0.0f;
  // A notch away from the player (positive) shows what lies above: older rows.
  setScrollPosition(clamp(scrollPosition() - notches * wheel_step));
}

void ScrollView::tick() {
  const float dt = world().clock().delta_time;
  const PointerDevice& pointer = world().pointer();
  // Clearing pressed_ means a finger still down when dragging is allowed again has to press anew
  // before it can scroll.
  if (!draggable) {
    pressed_ = dragging_ = false;
    velocity_ = 0.0f;
    return;
  }
  wheel(pointer.wheelDelta());
  if (pointer.touchCount() > 0) {
    const Touch t = pointer.touch();
    switch (t.phase) {
      case TouchPhase::Began: {
        // Cleared at the next press and not at release, so the answer is still there for code that
        // handles the end of the touch.
        touch_dragged_ = false;
        dragging_ = false;
        pressed_ = false;
        const ClipViewport* v = viewport();
        const Camera* cam = camera();
        if (!draggable || !v || !cam) break;
        const Vec2 at = cam->screenToWorld(t.position, world().screenSize());
        if (v->worldBox().contains(at) && !covered(at)) {
          pressed_ = true;
          press_screen_ = t.position;
          velocity_ = 0.0f;  // a touch stops a glide
        }
        break;
      }
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        if (!pressed_) break;
        if (!dragging_ && std::abs(t.position.y - press_screen_.y) >= drag_threshold) {
          // The drag is anchored where the threshold was crossed, not at the press, so the content
          // does not jump by the threshold distance when it starts.
          if (!localY(t.position, drag_start_pointer_)) break;
          dragging_ = touch_dragged_ = true;
          drag_start_position_ = last_position_ = scrollPosition();
        }
        float y = 0.0f;
        if (!dragging_ || !localY(t.position, y)) break;
        // Measured from the anchor and not summed per frame: a finger that overshoots a limit must
        // come back to the matching point before the content moves again.
        float position = clamp(drag_start_position_ + (y - drag_start_pointer_));
        setScrollPosition(position);
        if (dt > 0.0f) {
          float now = (position - last_position_) / dt;
          // At 60 frames a second the factor is 0.2, so a finger at 600 units per second first
          // raises a zero speed to 120. The cap at 1 prevents overshoot on long frames. Stationary
          // frames pull the speed down too, so a pause before release weakens the flick.
          velocity_ += (now - velocity_) * std::min(1.0f, dt * kVelocityResponse);
        }
        last_position_ = position;
        break;
      }
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        // Only a drag that ends normally keeps its speed; the glide below then starts in this same
        // tick.
        if (!dragging_ || t.phase == TouchPhase::Cancelled) velocity_ = 0.0f;
        pressed_ = dragging_ = false;
        break;
    }
    if (pressed_) return;
  }
  // The glide after a flick.
  if (velocity_ == 0.0f || !(dt > 0.0f)) return;
  world().markMoving();
  float position = scrollPosition() + velocity_ * dt;
  float clamped = clamp(position);
  setScrollPosition(clamped);
  // Raising to dt makes the slowdown independent of frame rate: at 0.135, two half-second steps
  // each leave about 0.367, together 0.135.
  velocity_ *= std::pow(std::clamp(deceleration, 0.0f, 1.0f), dt);
  // The glide ends at a limit, or once it is slower than one hundredth of the window height per
  // second, 6 units for a 600 window.
  if (clamped != position || std::abs(velocity_) < visibleHeight() * 0.01f ||
      !std::isfinite(velocity_))
    velocity_ = 0.0f;
}

// The flag is ignored: pausing and resuming both drop the press and the glide.
void ScrollView::onPause(bool) {
  pressed_ = dragging_ = false;
  velocity_ = 0.0f;
}

}  // namespace kaiwa
