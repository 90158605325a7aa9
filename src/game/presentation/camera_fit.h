#pragma once
// Keeps the portrait layout whole on screens of any shape. Two camera components:
//
// - `FixAspectFor3DCamera` shrinks its camera's viewport to the largest centred rectangle of
//   the design aspect `x_aspect` : `y_aspect`, leaving bars above and below (a screen
//   narrower than the design) or left and right (a wider one). The back end paints the bars.
// - `FixAspectFor2DCamera` instead widens its orthographic camera's view on screens narrower
//   than 640 : 1136, so that the design width stays visible and the extra height shows more
//   background.
//
// Both compute when their camera comes to life and again whenever the screen size changes,
// so a window resized by hand keeps its design shape. A camera carries one of the two: the 2D
// rule reads the screen's aspect, not the viewport's, and the two would undo each other.

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace kaiwa::game {

// The viewport rectangle (normalised, y from the bottom) of the design aspect
// `width` : `height` on a screen of `screen` pixels. A degenerate aspect or screen gives the
// whole screen.
kaiwa::ViewRect calcAspect(float width, float height, kaiwa::Vec2 screen);

// The orthographic size that keeps the 640 : 1136 design width of `base_size` visible on a
// screen of `screen` pixels; `base_size` itself on screens at least as wide as the design.
float fitOrthographicSize(float base_size, kaiwa::Vec2 screen);

class FixAspectFor3DCamera : public kaiwa::Component {
 public:
  void setFields(const kaiwa::FieldReader& f) override;
  void onCreate() override { apply(); }
  void tick() override;
  unsigned frameHooks() const override { return kaiwa::kTick; }

  // The viewport for the current screen of this component's world.
  kaiwa::ViewRect calcAspect(float width, float height) const;

  float x_aspect = 9.0f;
  float y_aspect = 16.0f;

 private:
  void apply();
  kaiwa::Vec2 applied_for_{-1.0f, -1.0f};
};

class FixAspectFor2DCamera : public kaiwa::Component {
 public:
  static constexpr float kDesignAspect = 640.0f / 1136.0f;  // 0.5633803
  static constexpr float kBaseSize = 5.0f;

  void onStart() override { apply(); }
  void tick() override;
  unsigned frameHooks() const override { return kaiwa::kTick; }

 private:
  void apply();
  // The size set in the editor, restored when the screen becomes wide enough again.
  float editor_size_ = -1.0f;
  kaiwa::Vec2 applied_for_{-1.0f, -1.0f};
};

}  // namespace kaiwa::game
