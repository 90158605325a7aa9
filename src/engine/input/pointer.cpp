#include "engine/input/pointer.h"

namespace kaiwa {

void PointerDevice::beginFrame() {
  wheel_ = wheel_pending_;
  wheel_pending_ = 0.0f;
  // A touch that ended or was cancelled last frame is gone now.
  if (has_touch_ && (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Cancelled)) {
    has_touch_ = false;
  }
  bool moved = false;
  while (!raw_.empty()) {
    const RawEvent e = raw_.front();
    raw_.pop_front();
    switch (e.kind) {
      case RawKind::Move:
        moved = moved || (down_ && e.position != position_);
        position_ = e.position;
        break;
      case RawKind::Press:
        position_ = e.position;
        if (down_) break;  // a second press without a release carries only its position
        down_ = true;
        touch_ = {TouchPhase::Began, position_};
        has_touch_ = true;
        return;  // one phase change per frame; the rest waits for the next frame
      case RawKind::Release:
      case RawKind::Cancel:
        if (!down_) break;  // a release of a press we never saw (held at start) is dropped
        if (e.kind == RawKind::Release) position_ = e.position;
        down_ = false;
        touch_ = {e.kind == RawKind::Release ? TouchPhase::Ended : TouchPhase::Cancelled,
                  position_};
        has_touch_ = true;
        return;
    }
  }
  if (down_) {
    touch_ = {moved ? TouchPhase::Moved : TouchPhase::Stationary, position_};
    has_touch_ = true;
  }
}

}  // namespace kaiwa
