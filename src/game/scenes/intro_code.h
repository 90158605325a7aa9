#pragma once
// The title scene: the start button, the sound switch with its two faces, the review and share
// buttons, five recommended-app links (shown unless the data file's OSUSUME is 0) and the
// privacy-policy link. Presses that begin on empty screen are counted per visit; the 300th
// marks every stage cleared, a gesture nothing on the screen reveals.
//
// The six links are settings ("osusume_url_0" .. "osusume_url_4", "privacy_policy_url") and
// open through the world's link service.

#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

class IntroCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/IntroCode";
  static constexpr int32_t kOsusumeCount = 5;
  // The press on empty screen that marks every stage cleared.
  static constexpr int32_t kClearAllPresses = 300;

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();

  // The setting that holds recommended-app link `index`, and the privacy-policy link's.
  static std::string osusumeSetting(int32_t index);
  static constexpr std::string_view kPrivacyPolicySetting = "privacy_policy_url";

  kaiwa::Handle<kaiwa::GameObject> objectIntroBase;
  int32_t count = 0;

 private:
  void setVolume(float volume);
  void openLink(std::string_view setting);
};

}  // namespace kaiwa::game
