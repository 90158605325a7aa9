/*
 * Drives a world with no window. Each frame gets a fixed time step, and realDelta blocks first
 * only while a real transfer is in flight and game time would pass real time. The runner steps
 * such frames until a condition or game time is reached, or the world stops; object taps resolve a
 * path to a screen point and then queue ordinary pointer events.
 */
#include "engine/headless/headless_platform.h"

#include <thread>

#include "engine/net/fetch.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"

namespace kaiwa {

double HeadlessPlatform::realDelta(World& world) {
  const bool real_transfer =
      world.hasFetch() && world.fetch().realTime() && world.fetch().inFlight() > 0;
  if (!real_transfer) {
    // The next transfer then measures from its own start.
    transfer_real_start_.reset();
    return frame_delta_;
  }
  Steady::time_point now = Steady::now();
  if (!transfer_real_start_) {
    transfer_real_start_ = now;
    transfer_game_start_ = world.clock().time;
  }
  // Hold this frame until real time has caught up with the game time it is about to reach.
  const double target =
      world.clock().time + frame_delta_ * world.clock().time_scale - transfer_game_start_;
  for (;;) {
    double real = std::chrono::duration<double>(Steady::now() - *transfer_real_start_).count();
    double left = target - real;
    if (left <= 0.0) break;
    // Rounds up so a tiny remainder still waits: 0.0004 s gives 1 ms, not 0.
    int ms = static_cast<int>(left * 1000.0) + 1;
    world.fetch().waitForActivity(ms < 50 ? ms : 50);
    if (world.fetch().inFlight() == 0) break;
  }
  return frame_delta_;
}

bool HeadlessRunner::until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames && world_.running(); ++i) {
    if (done()) return true;
    frame();
  }
  // The loop tests before each frame, so the last frame's effect is seen only here.
  return done();
}

void HeadlessRunner::seconds(double game_seconds) {
  // The 1e-9 slack keeps rounding in the summed deltas from costing an extra frame.
  double end = world_.clock().time + game_seconds;
  while (world_.running() && world_.clock().time + 1e-9 < end) frame();
}

void HeadlessRunner::tap(Vec2 screen) {
  // Both events queue at once, but the pointer takes one phase change per frame, hence two frames.
  press(screen);
  release(screen);
  frames(2);
}

std::optional<Vec2> HeadlessRunner::screenPointOf(std::string_view path,
                                                  std::string_view camera_path) {
  GameObject* target = world_.find(path);
  Camera* camera = world_.findComponent<Camera>(camera_path);
  if (!target || !camera) return std::nullopt;
  Vec2 world_point = target->worldPosition();
  if (auto* box = target->getComponent<BoxCollider>()) {
    Box b = box->worldBox();
    world_point = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
  }
  return camera->worldToScreen(world_point, world_.screenSize());
}

bool HeadlessRunner::tapObject(std::string_view path, std::string_view camera_path) {
  auto p = screenPointOf(path, camera_path);
  if (!p) return false;
  tap(*p);
  return true;
}

}  // namespace kaiwa
