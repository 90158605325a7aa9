#pragma once
// The ending scene: entering it marks the stage cleared and saves at once; the first time all
// eight stages stand cleared it reports the completion to the attribution bridge and the
// placement service, until that report has once succeeded. Two pages turned with the next
// button, each with a trap popup, then the following stage (the eighth wraps to the first).
// The thanks line on the second page is the stage's own when the data file gives one, in the
// contact's bubble beside their face (the face of the stage's first row on the left side).

#include <cstdint>

#include "engine/core/handle.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

class EndingCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/EndingCode";

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();
  // The stage's thanks line and the contact's face on the second page.
  void showThanks();

  kaiwa::Handle<kaiwa::GameObject> objectEndingBase;
  int32_t page = 0;
};

}  // namespace kaiwa::game
