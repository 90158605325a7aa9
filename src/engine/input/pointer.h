#pragma once
// The first touch (or the mouse presented as it), as per-frame phases. The back end feeds raw
// presses, moves and releases as they arrive; each frame takes at most one phase change, so a
// press and a release inside one frame are reported as Began in that frame and Ended in the
// next, and no press is ever lost.

#include <deque>

#include "engine/core/types.h"

namespace kaiwa {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Stationary;
  Vec2 position;  // screen pixels, origin top-left
};

class PointerDevice {
 public:
  enum class RawKind { Press, Move, Release, Cancel };
  struct RawEvent {
    RawKind kind;
    Vec2 position;
  };

  // Raw input, in arrival order.
  void press(Vec2 p) { raw_.push_back({RawKind::Press, p}); }
  void move(Vec2 p) { raw_.push_back({RawKind::Move, p}); }
  void release(Vec2 p) { raw_.push_back({RawKind::Release, p}); }
  void cancel() { raw_.push_back({RawKind::Cancel, {}}); }
  // Mouse-wheel notches (positive: away from the player); summed until the next frame.
  void wheel(float notches) { wheel_pending_ += notches; }
  // Losing focus or a suspend cancels a touch in progress.
  void cancelHeld() {
    if (down_) cancel();
  }

  // Takes this frame's events: at most one press or release, all moves up to it.
  void beginFrame();

  // The touch-screen view.
  int touchCount() const { return has_touch_ ? 1 : 0; }
  Touch touch() const { return touch_; }

  // The mouse view of the same pointer (left button).
  bool mouseButtonDown() const { return has_touch_ && touch_.phase == TouchPhase::Began; }
  bool mouseButtonUp() const { return has_touch_ && touch_.phase == TouchPhase::Ended; }
  bool mouseButton() const {
    return has_touch_ &&
           (touch_.phase == TouchPhase::Moved || touch_.phase == TouchPhase::Stationary ||
            touch_.phase == TouchPhase::Began);
  }
  Vec2 mousePosition() const { return position_; }
  // This frame's wheel notches.
  float wheelDelta() const { return wheel_; }
  bool pressed() const { return down_; }

 private:
  std::deque<RawEvent> raw_;
  Touch touch_;
  bool has_touch_ = false;
  bool down_ = false;
  Vec2 position_;
  float wheel_pending_ = 0.0f;
  float wheel_ = 0.0f;
};

}  // namespace kaiwa
