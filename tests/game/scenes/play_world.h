#pragma once
// A game world taken to the title with the shipped data file loaded, and the moves a player
// makes in the play scene: enter a stage (its rows written by the test), wait out the play
// wait panel, press next, answer. Every press is a tap on the real button. The centre popup
// is kept away unless a test asks for it, so a run of taps is not held up by it.

#include <string>
#include <vector>

#include "game/core/main_process_code.h"
#include "game/scenes/play_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game::testing {

struct StoryRow {
  std::string side = "0";
  std::string face = "0";
  std::string mes;
  std::string sel;
};

// Rows 0 .. n-1 with messages "m0", "m1", ...; left side, face 0, no questions.
std::vector<StoryRow> plainRows(int n);

class PlayWorld {
 public:
  PlayWorld();

  GameWorld g;
  MainProcessCode& main() { return g.main(); }
  PlayCode& play();
  kaiwa::GameObject* find(const std::string& path) { return g.world().find(path); }
  bool active(const std::string& path);
  // The text of the label at `path`, or "<none>".
  std::string text(const std::string& path);

  // Writes `rows` from row 0 of `stage` and empties every later row.
  void setStory(int stage, const std::vector<StoryRow>& rows);
  // Enters the play scene for `stage` and closes the play wait panel once it is full.
  void enterStage(int stage);
  // Taps the object at `path` (a full path such as "prefabPlayBase/anim/base/INPUT_BUTTON_NEXT").
  void tap(const std::string& path);
  // Taps next and runs until the timeline has stopped scrolling.
  void next();
  // Closes the centre popup if one is open or on its way.
  void closeCentrePopup();
  // Answers the open question with the candidate `text` through the answer overlays, closing
  // the next panel at the end.
  void answer(const std::string& text);
  // Runs until no scene change is pending.
  void settle();
};

}  // namespace kaiwa::game::testing
