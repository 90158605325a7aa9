#pragma once
// What a bot may know of a running game besides the screen: the public state of
// "System/MainProcessCode" read through the game's own overlay table (open flag and panel
// instance of each overlay, in the dispatcher's priority order), the scene the game is in, and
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

#include "game/core/main_process_code.h"

namespace kaiwa::bots {

using OverlayRow = game::MainProcessCode::OverlayRow;

// The fifteen served overlays, highest priority first.
const std::array<const OverlayRow*, game::MainProcessCode::kServedOverlayCount>& overlaySlots();
bool isOpen(const game::MainProcessCode& m, const OverlayRow& row);
// The panel instance of the overlay, or null.
kaiwa::GameObject* panelOf(const game::MainProcessCode& m, const OverlayRow& row);

// The scene table's name of the state ("play"), "null" before the first scene; "state=N" for
// a value that is none of the seven.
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
  const OverlayRow* topOverlay() const;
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
