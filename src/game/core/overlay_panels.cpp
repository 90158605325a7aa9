// The generic open and close of an overlay panel; what differs between panels is read from
// their rows. The show and hide operations of the overlays wrap these two, adding what a panel
// prepares of its own (texts, cell layout, captions).

#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void MainProcessCode::openOverlay(Overlay id) {
  const OverlayRow& row = overlayRow(id);
  OverlayState& state = overlay(id);
  state.open = true;
  kaiwa::GameObject* panel = state.object.get();
  switch (row.kind) {
    case OverlayKind::Plain:
      break;
    case OverlayKind::TimedWait:
      // The bar starts empty with its waiting text; OK appears once it is full.
      state.timer = 0.0f;
      setChildText(panel, "anim/base/text", state.text);
      setChildActive(panel, "anim/base/INPUT_BUTTON_OK", false);
      if (auto* bar = componentAt<kaiwa::UIImage>(panel, "anim/base/Canvas/Image"))
        bar->fill_amount = state.timer;
      break;
    case OverlayKind::Result:
      // The OK button and the popup come with the second step, a second later.
      state.timer = 0.0f;
      state.step = 0;
      setChildActive(panel, "anim/base/INPUT_BUTTON_OK", false);
      break;
  }
  setActive(panel, true);
  if (row.trap == OverlayTrap::OpenAndClose) showTrap();
}

void MainProcessCode::closeOverlay(Overlay id) {
  const OverlayRow& row = overlayRow(id);
  OverlayState& state = overlay(id);
  state.open = false;
  setActive(state.object.get(), false);
  if (row.trap != OverlayTrap::None) hideTrap();
}

}  // namespace kaiwa::game
