// The trap popups and the advertising pacing tied to the panels. For now a popup cycle only
// keeps `trap_flag`, and the centre popup appears when its deferred call comes; the counters,
// the adverts and the interstitial pacing come with the advertising work. The interstitial
// reload and the placement calls are complete.

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

namespace {
constexpr const char* kPlacementName = "LevelFinish";
}

void MainProcessCode::showTrap() {
  if (trap_flag) return;
  trap_flag = true;
}

void MainProcessCode::invokeShowTrap() {
  setActive(objectTrapCenterBase.get(), true);
}

void MainProcessCode::hideTrap() {
  if (!trap_flag) return;
  trap_flag = false;
}

void MainProcessCode::drawTrapCount() {
  trap_count = world().randomRange(0, std::max(0, data().TRAP_CENTER_COUNT_RAND));
}

void MainProcessCode::setInterstitialClosed(bool flag) {
  interstitial_closed = flag;
}

void MainProcessCode::reloadInterstitial() {
  if (!interstitial_closed) return;
  world().send("AdMobInterstitialCode", "destroy");
  world().send("AdMobInterstitialCode", "init");
}

void MainProcessCode::createTapjoyPlacement() {
  if (!tapjoy_placement) {
    tapjoy_placement = kPlacementName;
    if (kaiwa::Placements* p = world().services().placements) p->createPlacement(kPlacementName);
    world().log().write("+++++++ tapjoy create placement ok!");
  } else {
    world().log().write("+++++++ tapjoy create placement error...");
  }
}

void MainProcessCode::loadTapjoyPlacementRequestConnect() {
  if (!tapjoy_placement) return;
  kaiwa::Placements* p = world().services().placements;
  if (p && p->isConnected()) {
    p->requestContent(*tapjoy_placement);
    world().log().write("+++++++ tapjoy is connected ok!");
  } else {
    world().log().write("+++++++ tapjoy is connected error...");
  }
}

void MainProcessCode::showTapjoyPlacementRequestConnect() {
  interstitial_count_from_tapjoy += 1;
  if (interstitial_count_from_tapjoy < data().INTERSTITIAL_COUNT_FROM_TAPJOY) return;
  interstitial_count_from_tapjoy = 0;
  if (!tapjoy_placement) return;
  kaiwa::Placements* p = world().services().placements;
  if (p && p->isContentReady(*tapjoy_placement)) {
    p->showContent(*tapjoy_placement);
    world().log().write("+++++++ tapjoy is content ready ok!");
  } else {
    world().log().write("+++++++ tapjoy is content ready error...");
  }
}

bool MainProcessCode::sendTapjoyEngagement() {
  world().log().write("###TapJoy CPE send start!");
  kaiwa::Placements* p = world().services().placements;
  if (!p) {
    world().log().write("###TapJoy catch Exception...");
    return false;
  }
  p->actionComplete(tapjoyActionId);
  world().log().write("###TapJoy CPE send finish!");
  return true;
}

}  // namespace kaiwa::game
