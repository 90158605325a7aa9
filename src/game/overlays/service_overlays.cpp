// The settings panel, the network notice, and the small service calls the title and the panels
// share: the review link, the share sheet, the progress event and the reachability check.

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void MainProcessCode::showConfig() {
  // The sound buttons are set before the panel opens, so it does not open with an outdated state.
  updateConfig();
  openOverlay(Overlay::Config);
}

void MainProcessCode::hideConfig() {
  closeOverlay(Overlay::Config);
}

void MainProcessCode::updateConfig() {
  // The two conditions are opposites, so one button is active at a time. Only exactly 1.0 counts
  // as on; a volume of 0.5 shows the off button.
  setChildActive(objectConfigBase.get(), "anim/base/INPUT_BUTTON_SOUND_ON", data_volume == 1.0f);
  setChildActive(objectConfigBase.get(), "anim/base/INPUT_BUTTON_SOUND_OFF", data_volume != 1.0f);
}

void MainProcessCode::showNetwork() {
  openOverlay(Overlay::Network);
}
void MainProcessCode::hideNetwork() {
  closeOverlay(Overlay::Network);
}

bool MainProcessCode::checkNetwork() const {
  const kaiwa::Network* network = world().services().network;
  if (!network) {
    world().log().write("MainProcessCode: no reachability service; taken as no network");
    return false;
  }
  kaiwa::Reachability r = network->reachability();
  // Any other reachability value counts as no network, like the absent service above.
  return r == kaiwa::Reachability::ViaCarrier || r == kaiwa::Reachability::ViaLocalArea;
}

void MainProcessCode::reviewCall() {
  // Marked and saved before the link is tried, so the flag is kept even when there is no link
  // opener.
  data_is_review = 1;
  saveData();
  std::string url = data().ANDROID_STORE_URL.value_or("");
  if (kaiwa::LinkOpener* links = world().services().links)
    links->openURL(url);
  else
    world().log().write("MainProcessCode: no link opener for '" + url + "'");
}

// Puts the store link in place of each "<url>" in `str`, or nothing if the data has no link, then
// shares the text alone or with the picture named by `texture_str`.
void MainProcessCode::shareCall(const std::string& str, const std::string& texture_str) {
  const std::string url = data().ANDROID_STORE_URL.value_or("");
  const std::string placeholder = "<url>";
  std::string text;
  for (size_t at = 0;;) {
    size_t hit = str.find(placeholder, at);
    if (hit == std::string::npos) {
      text.append(str, at, std::string::npos);
      break;
    }
    text.append(str, at, hit - at).append(url);
    // Searching resumes in `str` after the placeholder, so inserted links are never searched
    // themselves. In "Play <url> now" the hit is at 5 and the search goes on at 10.
    at = hit + placeholder.size();
  }
  if (texture_str.empty()) {
    // Text alone: the share sheet gets no picture (its link argument has no place here).
    if (kaiwa::ShareSheet* share = world().services().share)
      share->share(text, "");
    else
      world().log().write("MainProcessCode: no share sheet; nothing shared");
    return;
  }
  // Text and picture are sent ahead of "share", which carries neither.
  world().send("AndroidImageShare", "setText", text);
  world().send("AndroidImageShare", "setImage", texture_str);
  world().send("AndroidImageShare", "share");
}

void MainProcessCode::sendAnalytics(int32_t event) {
  // The event number becomes part of the key: 3 sends "progress_3" with the value "true".
  if (kaiwa::Analytics* analytics = world().services().analytics)
    analytics->customEvent("GameProgress", {{"progress_" + std::to_string(event), "true"}});
  else
    world().log().write("MainProcessCode: no analytics service; GameProgress not sent");
}

}  // namespace kaiwa::game
