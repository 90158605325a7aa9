#pragma once
// The ending scene: two pages turned with the next button, then the following stage (the
// eighth wraps to the first). Marking the stage cleared and the completion report come with
// the ending's own work.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/scenes/scene_controller.h"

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
