// The scene table: the state each scene controller runs in, where the controller sits, and the
// screen template its `init` clones. The registry, `destroyAll`, scene changes and the main
// state step all read it; adding a scene is a row here.

#include "game/core/main_process_code.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/gameover_code.h"
#include "game/scenes/intro_code.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"
#include "game/scenes/stage_code.h"

namespace kaiwa::game {

namespace {

using M = MainProcessCode;

// In the order `destroyAll` destroys them.
constexpr std::array<M::SceneRow, M::kSceneCount> kScenes{{
    {M::STATE_RESOURCE, ResourceCode::kPath, "Prefabs/prefabResourceBase"},
    {M::STATE_INTRO, IntroCode::kPath, "Prefabs/prefabIntroBase"},
    {M::STATE_STAGE, StageCode::kPath, "Prefabs/prefabStageBase"},
    {M::STATE_PLAY, PlayCode::kPath, "Prefabs/prefabPlayBase"},
    {M::STATE_ENDING, EndingCode::kPath, "Prefabs/prefabEndingBase"},
    {M::STATE_GAMEOVER, GameoverCode::kPath, "Prefabs/prefabGameoverBase"},
}};

}  // namespace

const std::array<MainProcessCode::SceneRow, MainProcessCode::kSceneCount>&
MainProcessCode::sceneTable() {
  return kScenes;
}

}  // namespace kaiwa::game
