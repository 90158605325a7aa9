#include "engine/sdl/frame_pacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kaiwa::sdl {

uint64_t SdlPacerClock::now() {
  return SDL_GetPerformanceCounter();
}

uint64_t SdlPacerClock::frequency() {
  return SDL_GetPerformanceFrequency();
}

void SdlPacerClock::sleep(double seconds) {
  // SDL_Delay has whole milliseconds only; the standard sleep reaches the deadline closer.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void FramePacer::wait(int frames_per_second) {
  // No rate is allowed to turn the wait into a busy loop.
  const int rate = frames_per_second > 0 ? std::min(frames_per_second, kMaxFramesPerSecond) : 60;
  const uint64_t frequency = clock_.frequency();
  const uint64_t now = clock_.now();
  auto due = [&](uint64_t slot) {
    // Whole seconds and the rest apart, so the product cannot overflow on long runs.
    return base_ + slot / rate * frequency + slot % rate * frequency / rate;
  };
  if (!started_ || rate != rate_) {
    started_ = true;
    rate_ = rate;
    base_ = now;
    slot_ = 0;
  } else if (now > due(slot_ + 2)) {
    // More than a whole slot late: begin again rather than catch up in a burst.
    ++restarts_;
    base_ = now;
    slot_ = 0;
  }
  ++slot_;
  deadline_ = due(slot_);

  for (uint64_t t = now; t < deadline_; t = clock_.now())
    clock_.sleep(static_cast<double>(deadline_ - t) / static_cast<double>(frequency));
}

double IdleRule::afterFrame(bool moved, double seconds_to_deadline) {
  if (moved) {
    still_frames_ = 0;
    return -1.0;
  }
  if (still_frames_ < kStillFrames) ++still_frames_;
  if (still_frames_ < kStillFrames) return -1.0;
  // A call due now (or overdue) gets its frame on schedule, not a wait of zero.
  if (!(seconds_to_deadline > 0.0)) return -1.0;
  return seconds_to_deadline < kLongestWait ? seconds_to_deadline : kLongestWait;
}

}  // namespace kaiwa::sdl
