// The scene table: for each scene controller the state it runs in, its name, where the controller
// sits, the screen template its `init` clones and where it keeps the clone. The registry,
// `destroyAll`, scene changes, the main state step and the bots all read it; adding a scene is a
// row here and its controller class. The table sits with the scenes because it names them; the
// core reads it through `MainProcessCode::sceneTable` and never includes a scene.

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

template <class T, kaiwa::Handle<kaiwa::GameObject> T::*clone>
kaiwa::GameObject* screenOf(const SceneController& controller) {
  const auto* scene = dynamic_cast<const T*>(&controller);
  return scene ? (scene->*clone).get() : nullptr;
}

// In the order `destroyAll` destroys them.
constexpr M::SceneRow kScenes[] = {
    {M::STATE_RESOURCE, "resource", ResourceCode::kPath, "Prefabs/prefabResourceBase",
     &screenOf<ResourceCode, &ResourceCode::objectResourceBase>},
    {M::STATE_INTRO, "intro", IntroCode::kPath, "Prefabs/prefabIntroBase",
     &screenOf<IntroCode, &IntroCode::objectIntroBase>},
    {M::STATE_STAGE, "stage", StageCode::kPath, "Prefabs/prefabStageBase",
     &screenOf<StageCode, &StageCode::objectStageBase>},
    {M::STATE_PLAY, "play", PlayCode::kPath, "Prefabs/prefabPlayBase",
     &screenOf<PlayCode, &PlayCode::objectPlayBase>},
    {M::STATE_ENDING, "ending", EndingCode::kPath, "Prefabs/prefabEndingBase",
     &screenOf<EndingCode, &EndingCode::objectEndingBase>},
    {M::STATE_GAMEOVER, "gameover", GameoverCode::kPath, "Prefabs/prefabGameoverBase",
     &screenOf<GameoverCode, &GameoverCode::objectGameoverBase>},
};

}  // namespace

std::span<const MainProcessCode::SceneRow> MainProcessCode::sceneTable() {
  return kScenes;
}

}  // namespace kaiwa::game
