#pragma once
// What a bot may know of a running game besides the screen: the public state of
// "System/MainProcessCode" read through one table of the overlays (open flag and panel
// instance side by side, in the dispatcher's priority order), the scene the game is in, and
// the clone of that scene. Read-only: a bot acts on the game only through the pointer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"

namespace kaiwa {
class GameObject;
class World;
}  // namespace kaiwa

namespace kaiwa::game {
class MainProcessCode;
}

namespace kaiwa::bots {

// One overlay of the dispatcher: its open flag and the panel instance the flag stands for.
struct OverlaySlot {
  std::string_view name;  // the flag's name, "config_flag"
  bool game::MainProcessCode::*flag;
  kaiwa::Handle<kaiwa::GameObject> game::MainProcessCode::*panel;
};

// The fifteen overlays, highest priority first.
const std::array<OverlaySlot, 15>& overlaySlots();

// "resource", "intro", "stage", "play", "ending", "gameover", "null"; "state=N" for a value
// that is none of the seven.
std::string sceneName(int32_t main_state);
// True for the seven game state codes.
bool isGameState(int32_t main_state);

class GameView {
 public:
  explicit GameView(kaiwa::World& world);

  // Null when the scene has no "System/MainProcessCode".
  game::MainProcessCode* main() const;
  kaiwa::World& world() const { return world_; }

  // The first open overlay in priority order, or null.
  const OverlaySlot* topOverlay() const;
  // The names of the open overlays and of an open centre popup, comma-separated ("" if none).
  std::string openPanels() const;
  // The clone of the running scene (title, stage select, play, ending, game over, loading).
  kaiwa::GameObject* sceneRoot() const;
  // A scene change is running its fade.
  bool changing() const;

 private:
  kaiwa::World& world_;
};

}  // namespace kaiwa::bots
