// The trap popups and the advertising pacing tied to the panels. Every panel that opens opens
// a popup cycle: usually the bottom rectangle advert in the banner's place, and once the trap
// counter has come round, the centre popup, which blocks the game until its own close button
// is pressed. Ordinary cycles are counted toward the interstitial and toward reloading the
// bottom rectangle. The rectangle steps go to the alternative provider when the data file
// selects it; the counters run the same either way. Also here: the interstitial reload and the
// advertising placement calls of the play scene and the ending.

#include <algorithm>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

namespace {
constexpr const char* kPlacementName = "LevelFinish";
}

namespace {

constexpr int kCentreRectangle = 0;
constexpr int kBottomRectangle = 1;

// Whether a counter has come round to the last of `tunable` cycles. The tunables come from the
// data file and may be anything a 32-bit integer holds, so the sum is taken wider.
bool lastCycle(int32_t count, int32_t tunable) {
  return static_cast<int64_t>(count) >= static_cast<int64_t>(tunable) - 1;
}

}  // namespace

void MainProcessCode::rectangle(std::string_view message, int slot) {
  if (data().RECTANGLE_FROM_ADGEN != 0) {
    if (message == "show") adgRectangleCode.show(slot);
    if (message == "hide") adgRectangleCode.hide(slot);
    if (message == "destroy") adgRectangleCode.destroy(slot);
    if (message == "init") adgRectangleCode.init(slot);
    return;
  }
  world().send("AdMobSmartBannerCode", message, slot);
}

float MainProcessCode::trapDelay() {
  const float asked = data().TRAP_TIME;
  if (asked >= 0.0f && asked <= kLongestTrapDelay) return asked;
  // Nothing can be pressed while the centre popup waits, so a long delay would hold the game
  // still with nothing on screen.
  if (!trap_delay_clamp_logged_) {
    world().log().write("trap: android_tarp_time " + std::to_string(asked) + " s held to " +
                        std::to_string(kLongestTrapDelay) + " s");
    trap_delay_clamp_logged_ = true;
  }
  return asked > kLongestTrapDelay ? kLongestTrapDelay : 0.0f;
}

void MainProcessCode::showTrap() {
  if (trap_flag) return;
  trap_flag = true;
  ++traps_shown;
  const DataCode& d = data();
  if (lastCycle(trap_count, d.TRAP_CENTER_COUNT)) {
    trap_center_flag = true;
    world().invoke(*this, "invokeShowTrap", trapDelay());
  } else if (d.IGNORE_BANNER == 0) {
    rectangle("show", kBottomRectangle);
  }
  if (!trap_center_flag) {
    if (!lastCycle(interstitial_count, d.INTERSTITIAL_COUNT)) {
      interstitial_count += 1;
    } else {
      interstitial_count = 0;
      ++interstitials_shown;
      world().send("AdMobInterstitialCode", "show");
    }
  }
  world().send("AdMobBannerCode", "hide");
}

void MainProcessCode::invokeShowTrap() {
  if (!trap_center_flag) return;  // given up before it came due (the game is failing)
  setActive(objectTrapCenterBase.get(), true);
  if (data().IGNORE_BANNER != 0) return;
  rectangle("show", kCentreRectangle);
}

void MainProcessCode::hideTrap() {
  if (!trap_flag) return;
  trap_flag = false;
  const DataCode& d = data();
  if (!lastCycle(trap_count, d.TRAP_CENTER_COUNT)) {
    if (!lastCycle(trap_reflesh_count, d.TRAP_REFLESH_COUNT)) {
      rectangle("hide", kBottomRectangle);
      trap_reflesh_count += 1;
    } else {
      rectangle("hide", kBottomRectangle);
      rectangle("destroy", kBottomRectangle);
      rectangle("init", kBottomRectangle);
      trap_reflesh_count = 0;
    }
    trap_count += 1;
  } else {
    drawTrapCount();
  }
  if (d.IGNORE_BANNER == 0) world().send("AdMobBannerCode", "show");
}

void MainProcessCode::drawTrapCount() {
  // A negative range would draw below 0.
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
    ++placements_shown;
    world().log().write("+++++++ tapjoy is content ready ok!");
  } else {
    world().log().write("+++++++ tapjoy is content ready error...");
  }
}

bool MainProcessCode::sendTapjoyEngagement() {
  world().log().write("###TapJoy CPE send start!");
  kaiwa::Placements* p = world().services().placements;
  // The editor field wins; the shipped scene leaves it to the "placement_action_id" setting.
  const std::string action =
      tapjoyActionId.empty() ? world().settings().getString("placement_action_id") : tapjoyActionId;
  if (!p || !p->actionComplete(action)) {
    world().log().write("###TapJoy catch Exception...");
    return false;
  }
  world().log().write("###TapJoy CPE send finish!");
  return true;
}

}  // namespace kaiwa::game
