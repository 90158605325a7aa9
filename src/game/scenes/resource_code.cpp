#include "game/scenes/resource_code.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/connection_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void ResourceCode::onStart() {
  SceneController::onStart();
  connection();
}

ConnectionCode* ResourceCode::connection() {
  if (!connectionCode) {
    if (auto* c = world().findComponent<ConnectionCode>(ConnectionCode::kPath))
      connectionCode = c->handle<ConnectionCode>();
  }
  return connectionCode.get();
}

void ResourceCode::init() {
  enterScene(objectResourceBase);
  MainProcessCode* m = main();
  if (!m) return;
  kaiwa::GameObject* screen = objectResourceBase.get();
  setChildActive(screen, "popupError", false);
  setChildActive(screen, "anim/base/cpe", m->data_send_cpe != 0);
  m->wait_timer = 0.0f;
}

void ResourceCode::destroy() {
  destroyClone(objectResourceBase);
}

void ResourceCode::process() {
  MainProcessCode* m = main();
  ConnectionCode* c = connection();
  if (!m) return;
  switch (m->sub_state) {
    case 0:
      if (c)
        startRoutine(c->connectionDataTable());
      else
        world().log().write("scene: no '" + std::string(ConnectionCode::kPath) +
                            "'; nothing to load");
      m->sub_state = 1;
      break;
    case 1:
      if (!c) break;
      if (c->connection_status == ConnectionCode::CONNECTION_SUCCESS) {
        m->sub_state = 2;
        m->wait_timer = 0.0f;
        c->connectionNull();
      } else if (c->connection_status == ConnectionCode::CONNECTION_ERROR) {
        m->sub_state = 3;
        c->connectionNull();
        setChildActive(objectResourceBase.get(), "popupError", true);
      }
      break;
    case 2:
      m->trap_count = world().randomRange(0, m->data().TRAP_CENTER_COUNT_RAND);
      m->setChangeState(MainProcessCode::STATE_INTRO, 0);
      break;
    case 3:
      if (m->checkInput(INPUT_BUTTON_CLOSE)) world().quit();
      break;
    default:
      break;
  }
}

}  // namespace kaiwa::game
