#pragma once
// Game and real time of one world. Sums are doubles: a float sum of 1/60 reaches 20.0 a
// frame late, and time-outs are counted in game seconds.

namespace kaiwa {

struct Clock {
  static constexpr double kMaximumDelta = 1.0 / 3.0;
  static constexpr double kFirstFrameDelta = 1.0 / 60.0;

  double time = 0.0;        // game seconds since start (scaled)
  double real_time = 0.0;   // real seconds since start (unscaled)
  float delta_time = 0.0f;  // this frame's game seconds
  float time_scale = 1.0f;
  int target_frame_rate = 60;
  int vsync_count = 0;
  long long frame = 0;  // frames run so far; the current frame's number while running

  // Advances by one frame of `real_delta` real seconds.
  void advance(double real_delta, bool first_frame) {
    real_time += real_delta;
    double d =
        first_frame ? kFirstFrameDelta : (real_delta < kMaximumDelta ? real_delta : kMaximumDelta);
    d *= time_scale;
    delta_time = static_cast<float>(d);
    time += d;
  }
};

}  // namespace kaiwa
