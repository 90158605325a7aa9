// Scene changes with the fade, the animation operations the scenes use, and the circle test.
// A change is requested, counted down by the frame time while "fade_out" runs, and carried out
// in one tick: "fade_in" starts and the new scene's `init` builds its content.

#include <cmath>

#include "engine/anim/animation_player.h"
#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/scenes/scene_controller.h"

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

void MainProcessCode::setAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str) {
  if (anim) anim->play(anim_str, 1.0f);
}

void MainProcessCode::setAnimationWithSpeed(kaiwa::AnimationPlayer* anim, std::string_view anim_str,
                                            float speed) {
  if (anim) anim->play(anim_str, speed);
}

void MainProcessCode::stopAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str) {
  if (!anim) return;
  for (kaiwa::AnimationPlayer::Clip& clip : anim->clips) {
    if (clip.name != anim_str) continue;
    clip.speed = 1.0f;
    clip.time = 0.0f;
  }
  anim->stopAll();
}

bool MainProcessCode::checkIsPlayAnimation(const kaiwa::AnimationPlayer* anim,
                                           std::string_view anim_str) const {
  return anim && anim->isPlaying(anim_str);
}

void MainProcessCode::enabledAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str,
                                       bool flag) {
  if (anim) anim->setEnabled(anim_str, flag);
}

bool MainProcessCode::hitCheck(float ax, float ay, float ar, float bx, float by, float br) {
  return std::hypot(bx - ax, by - ay) < ar + br;
}

}  // namespace kaiwa::game
