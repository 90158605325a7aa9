#pragma once
// A vertical scroll view: the player drags the content child up and down with the pointer,
// within the content's height, and a flick glides on and slows down. It sits on the object
// whose ClipViewport (on the same object, or else on the content's parent) is the visible
// window, and finds the content by a relative path.
//
// The scroll position is the content's local y minus its local y at creation, in the units
// of the content's parent: 0 shows the content as laid out in the template, larger values
// move it up to reveal what lies below. Drags, glides and the mouse wheel stay within 0 and
// content_height - viewport height, unless code sets a range of its own (`setDragRange`): a
// timeline that code scrolls to its newest row lets the player drag back to older rows and no
// further forward than where the code left it. A position set by code is left alone, so game
// code may scroll the content itself; while `draggable` is false (code is scrolling) a drag in
// progress ends and a glide stops.
//
// A touch that lands on a collider drawn above the view and not part of it (an open panel,
// a modal's full-size collider) does not scroll it.
//
// A drag only begins once the pointer has moved `drag_threshold` pixels from where it
// pressed, so a tap on a row is still a tap; `touchBecameDrag()` tells input code that the
// current (or just ended) touch was a drag and is no tap.

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {

class Camera;
class ClipViewport;
class GameObject;

class ScrollView : public Component {
 public:
  void setFields(const FieldReader& f) override;
  void onCreate() override;
  void tick() override;
  void onPause(bool paused) override;
  unsigned frameHooks() const override { return kTick; }

  std::string content_path = "Content";
  std::string camera_path = "System/Main Camera";
  float content_height = 0.0f;  // in the units of the content's parent
  bool draggable = true;
  float drag_threshold = 8.0f;  // pixels
  float deceleration = 0.135f;  // share of the glide speed left after one second
  float wheel_step = 60.0f;     // units per wheel notch, in the units of the content's parent

  float scrollPosition() const;
  void setScrollPosition(float position);
  // The smallest and largest positions a drag reaches.
  float minScroll() const;
  float maxScroll() const;
  // Drags keep within [min, max] from now on instead of the content's height; an empty or
  // inverted range collapses to `max`.
  void setDragRange(float min, float max);
  void clearDragRange() { code_range_ = false; }
  // The top of the visible window, in the local units of the content's parent.
  float viewportTop() const;
  bool dragging() const { return dragging_; }
  bool touchBecameDrag() const { return touch_dragged_; }

 private:
  GameObject* content() const;
  const ClipViewport* viewport() const;
  const Camera* camera() const;
  float clamp(float position) const;
  // The viewport's height in the units of the content's parent.
  float visibleHeight() const;
  bool covered(Vec2 at) const;
  // World y of a screen point under the camera, in the content parent's units.
  bool localY(Vec2 screen, float& out) const;

  void wheel(float notches);

  float rest_y_ = 0.0f;
  bool code_range_ = false;
  float range_min_ = 0.0f;
  float range_max_ = 0.0f;
  bool pressed_ = false;  // a touch began inside the viewport
  bool dragging_ = false;
  bool touch_dragged_ = false;
  Vec2 press_screen_;
  float drag_start_pointer_ = 0.0f;
  float drag_start_position_ = 0.0f;
  float velocity_ = 0.0f;  // units per second, for the glide
  float last_position_ = 0.0f;
};

}  // namespace kaiwa
