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

const std::array<OverlaySlot, 15>& overlaySlots() {
  static const std::array<OverlaySlot, 15> slots{{
      {"config_flag", &MainProcessCode::config_flag, &MainProcessCode::objectConfigBase},
      {"review_check_flag", &MainProcessCode::review_check_flag,
       &MainProcessCode::objectReviewCheckBase},
      {"hint_check_flag", &MainProcessCode::hint_check_flag, &MainProcessCode::objectHintCheckBase},
      {"play_wait_flag", &MainProcessCode::play_wait_flag, &MainProcessCode::objectPlayWaitBase},
      {"hint_wait0_flag", &MainProcessCode::hint_wait0_flag, &MainProcessCode::objectHintWait0Base},
      {"hint_wait1_flag", &MainProcessCode::hint_wait1_flag, &MainProcessCode::objectHintWait1Base},
      {"hint_wait2_flag", &MainProcessCode::hint_wait2_flag, &MainProcessCode::objectHintWait2Base},
      {"hint_wait3_flag", &MainProcessCode::hint_wait3_flag, &MainProcessCode::objectHintWait3Base},
      {"hint_flag", &MainProcessCode::hint_flag, &MainProcessCode::objectHintBase},
      {"answer_select_flag", &MainProcessCode::answer_select_flag,
       &MainProcessCode::objectAnswerSelectBase},
      {"answer_check_flag", &MainProcessCode::answer_check_flag,
       &MainProcessCode::objectAnswerCheckBase},
      {"success_flag", &MainProcessCode::success_flag, &MainProcessCode::objectSuccessBase},
      {"miss_flag", &MainProcessCode::miss_flag, &MainProcessCode::objectMissBase},
      {"next_flag", &MainProcessCode::next_flag, &MainProcessCode::objectNextBase},
      {"network_flag", &MainProcessCode::network_flag, &MainProcessCode::objectNetworkBase},
  }};
  return slots;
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

const OverlaySlot* GameView::topOverlay() const {
  MainProcessCode* m = main();
  if (!m) return nullptr;
  for (const OverlaySlot& slot : overlaySlots())
    if (m->*slot.flag) return &slot;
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
  for (const OverlaySlot& slot : overlaySlots())
    if (m->*slot.flag) add(slot.name);
  return out;
}

kaiwa::GameObject* GameView::sceneRoot() const {
  MainProcessCode* m = main();
  if (!m) return nullptr;
  switch (m->main_state) {
    case MainProcessCode::STATE_RESOURCE:
      return m->resourceCode ? m->resourceCode->objectResourceBase.get() : nullptr;
    case MainProcessCode::STATE_INTRO:
      return m->introCode ? m->introCode->objectIntroBase.get() : nullptr;
    case MainProcessCode::STATE_STAGE:
      return m->stageCode ? m->stageCode->objectStageBase.get() : nullptr;
    case MainProcessCode::STATE_PLAY:
      return m->playCode ? m->playCode->objectPlayBase.get() : nullptr;
    case MainProcessCode::STATE_ENDING:
      return m->endingCode ? m->endingCode->objectEndingBase.get() : nullptr;
    case MainProcessCode::STATE_GAMEOVER:
      return m->gameoverCode ? m->gameoverCode->objectGameoverBase.get() : nullptr;
    default:
      return nullptr;
  }
}

bool GameView::changing() const {
  MainProcessCode* m = main();
  return m && m->change_state != 0;
}

}  // namespace kaiwa::bots
