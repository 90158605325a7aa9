#pragma once
// The back end without a window or sound device: a fixed frame time, pointer input injected by
// code, nothing drawn. Tests, the autoplay bot and the benchmarks drive whole worlds with it,
// deterministically and much faster than real time.
//
// One exception to "faster than real time": while a real network transfer is in flight, game
// time never runs ahead of the real time since the transfer began, so a time-out counted in
// game seconds still gives a real server that many real seconds.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/types.h"
#include "engine/core/world.h"

namespace kaiwa {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(double frame_delta = 1.0 / 60.0) : frame_delta_(frame_delta) {}

  void pollEvents(World&) override {}
  double realDelta(World& world) override;
  void present(World&) override {}

  double frameDelta() const { return frame_delta_; }

 private:
  using Steady = std::chrono::steady_clock;
  double frame_delta_;
  std::optional<Steady::time_point> transfer_real_start_;
  double transfer_game_start_ = 0.0;
};

// Runs a world on the headless back end, with taps by screen position or by object path.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world, double frame_delta = 1.0 / 60.0)
      : world_(world), platform_(frame_delta) {}

  void frame() { world_.runFrame(platform_); }
  void frames(int n) {
    for (int i = 0; i < n && world_.running(); ++i) frame();
  }
  // Runs frames until `done` holds or `max_frames` ran; returns whether it held.
  [[nodiscard]] bool until(const std::function<bool()>& done, int max_frames);
  void seconds(double game_seconds);

  // Pointer injection in screen pixels; each reaches the game at the next frame.
  void press(Vec2 screen) { world_.pointer().press(screen); }
  void move(Vec2 screen) { world_.pointer().move(screen); }
  void release(Vec2 screen) { world_.pointer().release(screen); }
  // Press and release over two frames at `screen`.
  void tap(Vec2 screen);
  // The screen position of the centre of the collider (or object) at `path`, seen through the
  // camera at `camera_path`.
  std::optional<Vec2> screenPointOf(std::string_view path,
                                    std::string_view camera_path = "System/Main Camera");
  // Taps the object at `path`; false when it or the camera is missing.
  [[nodiscard]] bool tapObject(std::string_view path,
                               std::string_view camera_path = "System/Main Camera");

  World& world() { return world_; }
  HeadlessPlatform& platform() { return platform_; }

 private:
  World& world_;
  HeadlessPlatform platform_;
};

}  // namespace kaiwa
