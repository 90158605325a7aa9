#pragma once
// The stage select: eight stages on two pages of four, each with its title and a clear ribbon
// once cleared. The left and right buttons turn the page with a short clip, during which every
// press is ignored; the back button leads to the title, a stage's cell into play.

#include <cstdint>

#include "engine/core/handle.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

class StageCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/StageCode";
  static constexpr int32_t PAGE_MAX = 2;
  // How long a page turn holds the input, in seconds.
  static constexpr float kPageTurnSeconds = 0.2f;
  // The page strip's x per page.
  static constexpr float kPageWidth = -6.0f;
  // Opacity of a page button that has no page to turn to; it still clicks when pressed.
  static constexpr float kDimmedArrowAlpha = 0.35f;

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();
  void setPage(int32_t page);
  void changePage(int32_t opage, int32_t npage);
  // Dims the left button on the first page and the right one on the last.
  void showArrows();

  kaiwa::Handle<kaiwa::GameObject> objectStageBase;
  int32_t old_page = 0;
  float page_timer = 0.0f;
};

}  // namespace kaiwa::game
