/*
 * Runs the title screen: `setStatus` makes the buttons match the stored volume and data switches,
 * and `process` turns presses into state changes, service calls or links. Volume changes go
 * through `setVolume`, which applies, saves and redraws in one go. Link addresses are read from
 * the settings at the press, so an unset one costs a log line and nothing else. `count` lives for
 * one visit, as `init` sets it back to 0.
 */
#include "game/scenes/intro_code.h"

#include <string>

#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

std::string IntroCode::osusumeSetting(int32_t index) {
  return "osusume_url_" + std::to_string(index);
}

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
  for (int32_t i = 0; i < kOsusumeCount; ++i)
    setChildActive(screen, "anim/base/INPUT_BUTTON_OSUSUME" + std::to_string(i), osusume);
  // The two faces exclude each other: exactly 1.0 shows the "on" face, while a volume such as 0.5
  // shows "off".
  setChildActive(screen, "anim/base/INPUT_BUTTON_SOUND_ON", m->data_volume == 1.0f);
  setChildActive(screen, "anim/base/INPUT_BUTTON_SOUND_OFF", m->data_volume != 1.0f);
}

// The volume first, then the click, so turning the sound off clicks silently.
void IntroCode::setVolume(float volume) {
  // Used without a null check, because `process`, the caller, has already made one.
  MainProcessCode* m = main();
  m->data_volume = volume;
  if (SoundCode* s = sound()) {
    s->setBGMVolume(m->data_volume);
    s->setSEVolume(m->data_volume);
  }
  m->saveData();
  click();
  setStatus();
}

// An empty setting, a missing link service and a failed open each end in a log line; the scene
// carries on in all three cases.
void IntroCode::openLink(std::string_view setting) {
  const std::string url = world().settings().getString(setting);
  if (url.empty()) {
    world().log().write("title: no link set for '" + std::string(setting) + "'");
    return;
  }
  if (kaiwa::LinkOpener* links = world().services().links) {
    if (!links->openURL(url)) world().log().warn("title: the link '" + url + "' did not open");
  } else {
    world().log().write("title: no link service for '" + url + "'");
  }
}

void IntroCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  if (m->checkInput(INPUT_BUTTON_START)) {
    click();
    m->selected_page = 0;
    m->setChangeState(MainProcessCode::STATE_STAGE, 0);
  }
  // The button names the present state, not the wish: pressing the "on" face mutes, pressing the
  // "off" face restores full volume.
  if (m->checkInput(INPUT_BUTTON_SOUND_ON)) setVolume(0.0f);
  if (m->checkInput(INPUT_BUTTON_SOUND_OFF)) setVolume(1.0f);
  if (m->checkInput(INPUT_BUTTON_REVIEW)) {
    click();
    m->reviewCall();
  }
  if (m->checkInput(INPUT_BUTTON_SHARE)) {
    click();
    m->shareCall(m->data().SOCIAL_MESSAGE.value_or(""), "share_image.png");
  }
  for (int32_t i = 0; i < kOsusumeCount; ++i) {
    // Relies on the five input codes being consecutive: i = 3 tests INPUT_BUTTON_OSUSUME0 + 3 and
    // opens "osusume_url_3".
    if (m->checkInput(INPUT_BUTTON_OSUSUME0 + i)) {
      click();
      openLink(osusumeSetting(i));
    }
  }
  if (m->checkInput(INPUT_BUTTON_PP)) {
    click();
    openLink(kPrivacyPolicySetting);
  }
  if (m->checkInput(INPUT_DOWN)) {
    count += 1;
    world().log().write("### count : " + std::to_string(count));
    // Tested for equality, so press 301 and later ones do not fill and save again.
    if (count == kClearAllPresses) {
      click();
      m->data_clear.fill(1);
      m->saveData();
    }
  }
}

}  // namespace kaiwa::game
