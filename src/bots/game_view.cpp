#include "bots/game_view.h"

#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/gameover_code.h"
#include "game/scenes/intro_code.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"
#include "game/scenes/stage_code.h"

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

bool isGameState(int32_t s) {
  switch (s) {
    case MainProcessCode::STATE_NULL:
    case MainProcessCode::STATE_RESOURCE:
    case MainProcessCode::STATE_INTRO:
    case MainProcessCode::STATE_STAGE:
    case MainProcessCode::STATE_PLAY:
    case MainProcessCode::STATE_ENDING:
    case MainProcessCode::STATE_GAMEOVER:
      return true;
    default:
      return false;
  }
}

std::string sceneName(int32_t s) {
  switch (s) {
    case MainProcessCode::STATE_NULL:
      return "null";
    case MainProcessCode::STATE_RESOURCE:
      return "resource";
    case MainProcessCode::STATE_INTRO:
      return "intro";
    case MainProcessCode::STATE_STAGE:
      return "stage";
    case MainProcessCode::STATE_PLAY:
      return "play";
    case MainProcessCode::STATE_ENDING:
      return "ending";
    case MainProcessCode::STATE_GAMEOVER:
      return "gameover";
    default:
      return "state=" + std::to_string(s);
  }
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
  if (m->trap_center_flag) add("trap_center_flag");
  for (const OverlayRow* row : overlaySlots())
    if (isOpen(*m, *row)) add(row->flag_name);
  return out;
}

kaiwa::GameObject* GameView::sceneRoot() const {
  MainProcessCode* m = main();
  if (!m) return nullptr;
  auto clone = [&](auto* controller, auto member) -> kaiwa::GameObject* {
    return controller ? (controller->*member).get() : nullptr;
  };
  switch (m->main_state) {
    case MainProcessCode::STATE_RESOURCE:
      return clone(world_.findComponent<game::ResourceCode>(game::ResourceCode::kPath),
                   &game::ResourceCode::objectResourceBase);
    case MainProcessCode::STATE_INTRO:
      return clone(world_.findComponent<game::IntroCode>(game::IntroCode::kPath),
                   &game::IntroCode::objectIntroBase);
    case MainProcessCode::STATE_STAGE:
      return clone(world_.findComponent<game::StageCode>(game::StageCode::kPath),
                   &game::StageCode::objectStageBase);
    case MainProcessCode::STATE_PLAY:
      return clone(world_.findComponent<game::PlayCode>(game::PlayCode::kPath),
                   &game::PlayCode::objectPlayBase);
    case MainProcessCode::STATE_ENDING:
      return clone(world_.findComponent<game::EndingCode>(game::EndingCode::kPath),
                   &game::EndingCode::objectEndingBase);
    case MainProcessCode::STATE_GAMEOVER:
      return clone(world_.findComponent<game::GameoverCode>(game::GameoverCode::kPath),
                   &game::GameoverCode::objectGameoverBase);
    default:
      return nullptr;
  }
}

bool GameView::changing() const {
  MainProcessCode* m = main();
  return m && m->change_state != 0;
}

}  // namespace kaiwa::bots
