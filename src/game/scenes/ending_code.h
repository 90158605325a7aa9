#pragma once
// The ending scene: entering it marks the stage cleared and saves at once; the first time all
// eight stages stand cleared it reports the completion to the attribution bridge and the
// placement service, until that report has once succeeded. Two pages turned with the next
// button, each with a trap popup, then the following stage (the eighth wraps to the first).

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

  kaiwa::Handle<kaiwa::GameObject> objectEndingBase;
  int32_t page = 0;
};

}  // namespace kaiwa::game
