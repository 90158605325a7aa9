/*
 * Connects a scene to the central controller and sets up and tears down its screen. Scene entry,
 * sound and clicks all go through main(), which can return null, so each of them checks before
 * use.
 */
#include "game/core/scene_controller.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

// Called only to fill the cached handle early.
void SceneController::onStart() {
  main();
}

MainProcessCode* SceneController::main() {
  if (!mainProcessCode) {
    if (auto* m = world().findComponent<MainProcessCode>(MainProcessCode::kPath))
      mainProcessCode = m->handle<MainProcessCode>();
  }
  return mainProcessCode.get();
}

SoundCode* SceneController::sound() {
  MainProcessCode* m = main();
  return m ? m->soundCode.get() : nullptr;
}

void SceneController::enterScene(kaiwa::Handle<kaiwa::GameObject>& clone) {
  MainProcessCode* m = main();
  if (!m) {
    world().log().write("scene: " + path() + " finds no '" + std::string(MainProcessCode::kPath) +
                        "'");
    return;
  }
  const MainProcessCode::SceneRow* row = m->sceneRowOf(*this);
  if (!row) {
    world().log().write("scene: " + path() + " is no scene of the scene table");
    return;
  }
  const std::string_view prefab = row->prefab;
  // Has to precede the clone: destroyAll reaches every scene's destroy, this one's included, and
  // would take the new screen with it.
  m->destroyAll();
  m->main_state = row->state;
  m->sub_state = 0;
  m->wait_timer = 0.0f;
  if (kaiwa::GameObject* o = world().instantiate(prefab)) {
    clone = o->handle();
  } else {
    // The scene state is already switched at this point, so a failed clone leaves the scene
    // running with an empty handle.
    clone.reset();
    world().log().warn("scene: cannot clone '" + std::string(prefab) + "'");
  }
}

void SceneController::destroyClone(kaiwa::Handle<kaiwa::GameObject>& clone) {
  if (kaiwa::GameObject* o = clone.get()) world().destroy(*o);
  // Resetting makes a second call harmless.
  clone.reset();
}

void SceneController::applyMusicRule() {
  if (SoundCode* s = sound(); s && s->checkBGM() != 0) s->playBGM(0, true);
}

void SceneController::click() {
  if (MainProcessCode* m = main()) m->playClickSound();
}

}  // namespace kaiwa::game
