// The small animation operations the fade and the scenes use; each acts on one named clip of
// an animation player and passes over a missing player.

#include "engine/anim/animation_player.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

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

}  // namespace kaiwa::game
