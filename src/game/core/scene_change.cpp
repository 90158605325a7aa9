// Scene changes with the fade. A change is requested, counted down by the frame time while
// "fade_out" runs, and carried out in one tick: "fade_in" starts and the new scene's `init` builds
// its content.

#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

void MainProcessCode::setChangeState(int32_t state, int32_t type) {
  if (type == 1) {
    change_state_timer = 0.0f;
  } else if (type == 0) {
    setAnimation(fadeAnimation(), "fade_out");
    change_state_timer = CHANGE_STATE_TIMER_SPEED;
  }
  change_state = state;
  change_state_type = type;
}

bool MainProcessCode::updateChangeState() {
  if (change_state == 0) return false;
  change_state_timer -= world().clock().delta_time;
  if (change_state_timer > 0.0f) return true;
  if (change_state_type == 0) setAnimation(fadeAnimation(), "fade_in");
  if (SceneController* scene = sceneFor(change_state)) scene->init();
  change_state = 0;
  return true;
}

}  // namespace kaiwa::game
