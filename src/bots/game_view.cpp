/*
 * Answers questions about the running game by finding the main process component anew on each
 * call, so GameView holds no state besides the world reference. The free functions read one
 * overlay through its row's id or name a state, and the GameView methods build on them. Without
 * the component the methods return null, an empty string or false.
 */
#include "bots/game_view.h"

#include "engine/core/world.h"
#include "game/core/main_process_code.h"

namespace kaiwa::bots {

using game::MainProcessCode;

const std::array<const OverlayRow*, MainProcessCode::kServedOverlayCount>& overlaySlots() {
  return MainProcessCode::overlaysByPriority();
}

bool isOpen(const MainProcessCode& m, const OverlayRow& row) {
  return m.overlay(row.id).open;
}

kaiwa::GameObject* panelOf(const MainProcessCode& m, const OverlayRow& row) {
  return m.overlay(row.id).object.get();
}

// STATE_NULL is accepted apart from the scene table, so a check made before the first scene still
// passes.
bool isGameState(int32_t s) {
  return s == MainProcessCode::STATE_NULL || MainProcessCode::sceneRowFor(s) != nullptr;
}

std::string sceneName(int32_t s) {
  if (s == MainProcessCode::STATE_NULL) return "null";
  const MainProcessCode::SceneRow* row = MainProcessCode::sceneRowFor(s);
  return row ? std::string(row->name) : "state=" + std::to_string(s);
}

GameView::GameView(kaiwa::World& world) : world_(world) {}

MainProcessCode* GameView::main() const {
  return world_.findComponent<MainProcessCode>(MainProcessCode::kPath);
}

const OverlayRow* GameView::topOverlay() const {
  MainProcessCode* m = main();
  if (!m) return nullptr;
  for (const OverlayRow* row : overlaySlots())
    if (isOpen(*m, *row)) return row;
  return nullptr;
}

std::string GameView::openPanels() const {
  MainProcessCode* m = main();
  if (!m) return "";
  std::string out;
  auto add = [&](std::string_view name) {
    if (!out.empty()) out += ',';
    out += name;
  };
  // The centre popup's flag is read apart from the overlay rows and goes first, giving
  // "trap_center_flag," and then the rows in priority order.
  if (m->trap_center_flag) add("trap_center_flag");
  for (const OverlayRow* row : overlaySlots())
    if (isOpen(*m, *row)) add(row->flag_name);
  return out;
}

kaiwa::GameObject* GameView::sceneRoot() const {
  MainProcessCode* m = main();
  return m ? m->sceneScreen(m->main_state) : nullptr;
}

bool GameView::changing() const {
  MainProcessCode* m = main();
  return m && m->change_state != 0;
}

}  // namespace kaiwa::bots
