#pragma once
// The monkey: a seeded bot that taps, drags and releases at random over the real game, and
// after every frame checks what must always hold:
//
//   - the game state is one of the seven state codes;
//   - every overlay's open flag matches its panel instance (open exactly while active), the
//     centre popup's panel is shown only while its flag is set, at most one overlay is open,
//     and overlays are open only in the play scene;
//   - no log line reports a failure ("failed", "error:").
//
// Three presses in four go to a button that is on screen and not covered (so it gets past the
// panels and into every scene), the rest anywhere. Run it frame by frame next to the world's
// frames.

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bots/game_view.h"
#include "bots/screen.h"

namespace kaiwa::bots {

struct MonkeyFinding {
  long long frame = 0;
  std::string what;
};

struct MonkeyReport {
  long long frames = 0;
  long long presses = 0;
  std::vector<MonkeyFinding> findings;  // the first few hundred
  long long finding_count = 0;
  std::set<std::string> scenes;    // scenes it was in
  std::set<std::string> overlays;  // overlays it saw open
};

class Monkey {
 public:
  // The world's log must capture its lines (Log::setCapture); the monkey reads and clears them.
  Monkey(kaiwa::World& world, uint64_t seed);

  // Before a frame: this frame's pointer input, if any.
  void act();
  // Lifts a held finger (before handing the game to another player).
  void letGo();
  // After a frame: the checks; their findings go to the report.
  void check();
  const MonkeyReport& report() const { return report_; }
  // "monkey frames=F presses=P findings=N scenes=... overlays=..." and one line per finding.
  std::string summary() const;

 private:
  void finding(std::string what);
  Vec2 anyPoint();
  Vec2 somewhereToPress();

  kaiwa::World& world_;
  GameView view_;
  Screen screen_;
  std::mt19937_64 random_;
  MonkeyReport report_;
  bool held_ = false;
  Vec2 at_;
};

}  // namespace kaiwa::bots
