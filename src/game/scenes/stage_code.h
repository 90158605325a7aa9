#pragma once
// The stage select. So far it enters the scene, writes the stage titles and clear ribbons, and
// leaves on the back button (title) or a stage cell (play); page turns come with the stage
// select's own work.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/scenes/scene_controller.h"

namespace kaiwa::game {

class StageCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/StageCode";
  static constexpr int32_t PAGE_MAX = 2;

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();
  void setPage(int32_t page);
  void changePage(int32_t opage, int32_t npage);

  kaiwa::Handle<kaiwa::GameObject> objectStageBase;
  int32_t old_page = 0;
  float page_timer = 0.0f;
};

}  // namespace kaiwa::game
