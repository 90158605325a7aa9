/*
 * Steps the loading scene through the main process's `sub_state`, one step per process() call at
 * most. Step 0 checks that a load can work and starts the data-table routine, step 1 polls the
 * downloader's status, step 2 requests the change to the intro state, and kErrorStep waits for the
 * close button. Failures in steps 0 and 1 go through showError(), except a missing network, which
 * has its own notice.
 */
#include "game/scenes/resource_code.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/system_network.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/connection_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void ResourceCode::onStart() {
  SceneController::onStart();
  connection();
}

ConnectionCode* ResourceCode::connection() {
  // The lookup repeats on each call until it succeeds, so a component that appears after onStart()
  // is still found; callers must accept null until then.
  if (!connectionCode) {
    if (auto* c = world().findComponent<ConnectionCode>(ConnectionCode::kPath))
      connectionCode = c->handle<ConnectionCode>();
  }
  return connectionCode.get();
}

void ResourceCode::init() {
  enterScene(objectResourceBase);
  MainProcessCode* m = main();
  if (!m) return;
  kaiwa::GameObject* screen = objectResourceBase.get();
  setChildActive(screen, "popupError", false);
  setChildActive(screen, "anim/base/cpe", m->data_send_cpe != 0);
  m->wait_timer = 0.0f;
}

void ResourceCode::destroy() {
  destroyClone(objectResourceBase);
}

void ResourceCode::showErrorScreen() {
  // init() hides the popup, so it has to run before showError(); in the other order the popup
  // would vanish while the step stayed at kErrorStep.
  init();
  showError();
}

void ResourceCode::showError() {
  // The step changes together with the popup because the close button is read only in kErrorStep.
  if (MainProcessCode* m = main()) m->sub_state = kErrorStep;
  setChildActive(objectResourceBase.get(), "popupError", true);
}

void ResourceCode::process() {
  MainProcessCode* m = main();
  ConnectionCode* c = connection();
  if (!m) return;
  switch (m->sub_state) {
    case 0: {
      // Without a way out the download could only time out after 20 seconds: say so now.
      // A data file on this machine needs no network.
      if (!m->checkNetwork() && !kaiwa::urlOnLoopback(world().settings().getString("data_url"))) {
        world().log().write("scene: no network; the network notice is shown");
        m->showNetwork();
        // No case handles 4, so process() idles from here until other code changes `sub_state`.
        m->sub_state = 4;
        break;
      }
      // Without the downloader or a web fetch the load could never end: say what is missing
      // and offer the only way on, as after a failed download.
      std::string missing;
      if (!c)
        missing = "no " + std::string(ConnectionCode::kPath);
      else if (!world().hasFetch())
        missing = "no web fetch service";
      if (!missing.empty()) {
        world().log().warn("loading: the data file cannot be fetched: " + missing);
        showError();
        break;
      }
      // `c` cannot be null here: a null one filled `missing` and left the case above.
      startRoutine(c->connectionDataTable());
      // Leaving step 0 at once keeps the next call from starting a second download.
      m->sub_state = 1;
      break;
    }
    case 1:
      if (!c) break;
      // Any other status leaves the step at 1, so the next call polls again.
      if (c->connection_status == ConnectionCode::CONNECTION_SUCCESS) {
        m->sub_state = 2;
        m->wait_timer = 0.0f;
        c->connectionNull();
      } else if (c->connection_status == ConnectionCode::CONNECTION_ERROR) {
        c->connectionNull();
        showError();
      }
      break;
    case 2:
      m->drawTrapCount();
      m->setChangeState(MainProcessCode::STATE_INTRO, 0);
      break;
    case kErrorStep:
      if (m->checkInput(INPUT_BUTTON_CLOSE)) world().quit();
      break;
    default:
      break;
  }
}

}  // namespace kaiwa::game
