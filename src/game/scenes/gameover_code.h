#pragma once
// The game-over scene: two pages turned with the next button, each with a trap popup, then the
// same stage again from its first row. Nothing is saved.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

class GameoverCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/GameoverCode";

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();

  kaiwa::Handle<kaiwa::GameObject> objectGameoverBase;
  int32_t page = 0;
};

}  // namespace kaiwa::game
