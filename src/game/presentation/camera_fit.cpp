/*
 * Fits a camera to the screen, either by cutting its viewport to a design aspect or by resizing
 * its orthographic view. Two free functions do the arithmetic; each component's apply() feeds them
 * the world's screen size and writes the result to the camera on the same object. apply() also
 * records the size it worked for, which tick() compares to decide whether to run it again.
 */
#include "game/presentation/camera_fit.h"

#include <cmath>

#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

namespace {
bool usable(float v) {
  return std::isfinite(v) && v > 0.0f;
}
}  // namespace

kaiwa::ViewRect calcAspect(float width, float height, kaiwa::Vec2 screen) {
  if (!usable(width) || !usable(height) || !usable(screen.x) || !usable(screen.y)) return {};
  const float target = width / height;
  const float a = (screen.x / screen.y) / target;
  // A 9:16 design on 1080 x 2400 gives a = 0.45 / 0.5625 = 0.8: full width, 0.8 of the height,
  // starting 0.1 up.
  if (a < 1.0f) return {0.0f, (1.0f - a) * 0.5f, 1.0f, a};
  const float w = 1.0f / a;
  return {(1.0f - w) * 0.5f, 0.0f, w, 1.0f};
}

float fitOrthographicSize(float base_size, kaiwa::Vec2 screen) {
  if (!usable(screen.x) || !usable(screen.y)) return base_size;
  const float aspect = screen.x / screen.y;
  constexpr float design = FixAspectFor2DCamera::kDesignAspect;
  if (aspect < design) return (1.0f / (aspect / design)) * FixAspectFor2DCamera::kBaseSize;
  return base_size;
}

void FixAspectFor3DCamera::setFields(const kaiwa::FieldReader& f) {
  f.read("x_aspect", x_aspect);
  f.read("y_aspect", y_aspect);
}

kaiwa::ViewRect FixAspectFor3DCamera::calcAspect(float width, float height) const {
  return game::calcAspect(width, height, world().screenSize());
}

void FixAspectFor3DCamera::apply() {
  // Recorded before the camera lookup, so an object without a camera does not retry every tick.
  applied_for_ = world().screenSize();
  if (auto* camera = object().getComponent<kaiwa::Camera>())
    camera->viewport = calcAspect(x_aspect, y_aspect);
}

void FixAspectFor3DCamera::tick() {
  if (world().screenSize() != applied_for_) apply();
}

void FixAspectFor2DCamera::apply() {
  applied_for_ = world().screenSize();
  auto* camera = object().getComponent<kaiwa::Camera>();
  if (!camera) return;
  // Taken on the first run only; a later run would read back the size this method wrote.
  if (editor_size_ < 0.0f) editor_size_ = camera->orthographic_size;
  camera->orthographic_size = fitOrthographicSize(editor_size_, world().screenSize());
}

void FixAspectFor2DCamera::tick() {
  if (started() && world().screenSize() != applied_for_) apply();
}

}  // namespace kaiwa::game
