#pragma once
// Waits for the next frame slot on absolute deadlines: slot k is due at start + k / rate, so
// time spent drawing never adds up to drift. The wait sleeps until shortly before the
// deadline and spins only the last fraction of a millisecond, so an idle frame costs almost
// nothing. A frame that overran by more than a whole slot (a stall, a debugger, a suspend)
// starts a new schedule instead of rushing through the missed slots.
//
// Time comes from an interface so tests can drive the pacer on a fake clock; the real one is
// SDL's high-resolution counter.

#include <cstdint>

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
  // The spin covers the sleep's usual wake-up lateness (tens of microseconds on Linux); it
  // is the most a wait spends busy, a small share of an idle frame.
  static constexpr double kSpinSeconds = 0.00015;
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

}  // namespace kaiwa::sdl
