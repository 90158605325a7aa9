#pragma once
// The title scene. So far it enters the title, shows the sound switch and the recommended-app
// buttons as the settings say, and leaves for the stage select on the start button; the other
// buttons and the press count come with the title's own work.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/scenes/scene_controller.h"

namespace kaiwa::game {

class IntroCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/IntroCode";

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();

  kaiwa::Handle<kaiwa::GameObject> objectIntroBase;
  int32_t count = 0;
};

}  // namespace kaiwa::game
