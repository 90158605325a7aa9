#pragma once
// Waits for the next frame slot on absolute deadlines: slot k is due at start + k / rate, so
// time spent drawing never adds up to drift. The wait only sleeps, never spins: a sleep that
// ends early sleeps again for the rest, and its usual lateness (tens of microseconds) is a
// tiny share of a slot. A frame that overran by more than a whole slot (a stall, a debugger,
// a suspend) starts a new schedule instead of rushing through the missed slots.
//
// IdleRule decides between that schedule and waiting for an event, after each frame.
//
// Time comes from an interface so tests can drive the pacer on a fake clock; the real one is
// SDL's high-resolution counter.

#include <cstdint>
#include <limits>

namespace kaiwa::sdl {

class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual uint64_t now() = 0;
  virtual uint64_t frequency() = 0;  // ticks per second
  virtual void sleep(double seconds) = 0;
};

// SDL_GetPerformanceCounter, and a thread sleep of microsecond resolution.
class SdlPacerClock : public PacerClock {
 public:
  uint64_t now() override;
  uint64_t frequency() override;
  void sleep(double seconds) override;
};

class FramePacer {
 public:
  static constexpr int kMaxFramesPerSecond = 240;

  explicit FramePacer(PacerClock& clock) : clock_(clock) {}

  // Returns once the next slot at `frames_per_second` is due (60 when not positive, at most
  // kMaxFramesPerSecond).
  void wait(int frames_per_second);
  // Forgets the schedule; the next wait starts a new one from now.
  void restart() { started_ = false; }

  uint64_t deadline() const { return deadline_; }
  uint64_t restarts() const { return restarts_; }

 private:
  PacerClock& clock_;
  bool started_ = false;
  int rate_ = 0;
  uint64_t deadline_ = 0;
  uint64_t restarts_ = 0;
  // Slot k of the schedule is due at base_ + k * frequency / rate (exact integer ticks).
  uint64_t base_ = 0;
  uint64_t slot_ = 0;
};

// After each frame: run the next one on the pacer's schedule, or wait for an event (input, a
// window that needs painting) or the next deadline. The loop waits only once the world has
// been still for kStillFrames frames in a row, so a step of the game that shows nothing new
// still gets the frames that follow it; after an event the count starts again. A wait never
// lasts longer than kLongestWait: the clock caps one frame's time at a third of a second,
// and within that cap the game time still advances by the real time slept.
class IdleRule {
 public:
  static constexpr int kStillFrames = 6;
  static constexpr double kLongestWait = 0.25;
  static constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

  // `moved`: the frame presented something new, or the world says something is moving.
  // `seconds_to_deadline`: real seconds until the world's next timed call. Returns how long
  // to wait for an event, in seconds, or a negative number to run the next frame on schedule.
  double afterFrame(bool moved, double seconds_to_deadline = kNoDeadline);
  // The wait ended with an event, or at the deadline it was given: frames come again.
  void woken() { still_frames_ = 0; }

  int stillFrames() const { return still_frames_; }

 private:
  int still_frames_ = 0;
};

}  // namespace kaiwa::sdl
