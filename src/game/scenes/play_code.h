#pragma once
// The play scene. So far it enters a stage under the play wait panel, opens the settings panel
// on its button, the answer selection in answer mode, and leads to the ending on the next
// button; the timeline, the questions and the advertising steps come with the play scene's
// own work. The answer overlays call back into it through missCount, successTo and gameoverTo.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/scenes/scene_controller.h"

namespace kaiwa::game {

class PlayCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/PlayCode";

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();
  void setMode(int32_t param);

  void missCount();
  void successTo();
  void gameoverTo();

  kaiwa::Handle<kaiwa::GameObject> objectPlayBase;
  int32_t miss_count = 0;
  bool gameover = false;
  int32_t mode = 0;
};

}  // namespace kaiwa::game
