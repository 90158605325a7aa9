// What the game does when an allocation failed under the frame. The world caught the failure
// where it happened and logged it; whatever was being built then (a scene, a panel, a text)
// may be half made, so nothing of it is trusted: the scene goes with its content, every panel
// closes, and the loading scene's error popup offers the only way on, to quit. Progress on
// disk is untouched: it is saved only by the actions that change it.

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/scenes/resource_code.h"

namespace kaiwa::game {

void MainProcessCode::answerOutOfMemory() {
  if (out_of_memory_shown_) {
    world().log().write("error: out of memory again while the error popup shows; quitting");
    world().quit();
    return;
  }
  out_of_memory_shown_ = true;
  world().log().write("error: out of memory; the error popup is shown");
  for (const OverlayRow* row : overlaysByPriority())
    if (overlay(row->id).open) closeOverlay(row->id);
  if (trap_center_flag) {
    trap_center_flag = false;
    setActive(objectTrapCenterBase.get(), false);
    hideTrap();
  }
  change_state = 0;
  wait_timer = 0.0f;
  setAnimation(fadeAnimation(), "fade_in");
  auto* resource = controller<ResourceCode>();
  if (!resource) {
    world().log().write("error: no loading scene to show the error popup in; quitting");
    world().quit();
    return;
  }
  resource->showErrorScreen();
  world().reclaimUnusedMemory();
}

}  // namespace kaiwa::game
