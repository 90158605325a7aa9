#include "game/scenes/intro_code.h"

#include <string>

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void IntroCode::init() {
  enterScene(objectIntroBase);
  count = 0;
  setStatus();
  applyMusicRule();
}

void IntroCode::destroy() {
  destroyClone(objectIntroBase);
}

void IntroCode::setStatus() {
  MainProcessCode* m = main();
  if (!m) return;
  kaiwa::GameObject* screen = objectIntroBase.get();
  bool osusume = m->data().OSUSUME != 0;
  for (int i = 0; i < 5; ++i)
    setChildActive(screen, "anim/base/INPUT_BUTTON_OSUSUME" + std::to_string(i), osusume);
  setChildActive(screen, "anim/base/INPUT_BUTTON_SOUND_ON", m->data_volume == 1.0f);
  setChildActive(screen, "anim/base/INPUT_BUTTON_SOUND_OFF", m->data_volume != 1.0f);
}

void IntroCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  if (m->checkInput(INPUT_BUTTON_START)) {
    click();
    m->selected_page = 0;
    m->setChangeState(MainProcessCode::STATE_STAGE, 0);
  }
}

}  // namespace kaiwa::game
