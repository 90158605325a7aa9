#include "game/bridges/ad_bridges.h"

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa::game {

namespace {

bool oneOf(std::string_view message, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (message == n) return true;
  return false;
}

}  // namespace

bool AdMobBannerCode::receive(std::string_view message, const MessageArg&) {
  if (!oneOf(message, {"init", "show", "hide", "destroy"})) return false;
  world().log().write("### banner " + std::string(message));
  return true;
}

bool AdMobSmartBannerCode::receive(std::string_view message, const MessageArg& arg) {
  if (!oneOf(message, {"init", "show", "hide", "destroy"})) return false;
  const int* slot = std::get_if<int>(&arg);
  if (!slot || (*slot != 0 && *slot != 1)) {
    world().log().write("### rectangle " + std::string(message) + ": needs slot 0 or 1; ignored");
    return true;
  }
  world().log().write("### rectangle " + std::string(message) + " " + std::to_string(*slot));
  return true;
}

bool AdMobInterstitialCode::receive(std::string_view message, const MessageArg&) {
  if (!oneOf(message, {"init", "show", "destroy"})) return false;
  world().log().write("### interstitial " + std::string(message));
  if (message == "init") world().send("System/MainProcessCode", "setInterstitialClosed", false);
  return true;
}

bool AdBrixRmiOSCode::receive(std::string_view message, const MessageArg&) {
  if (message == "init") {
    world().log().write("### adbrix rm init!");
    return true;
  }
  if (message == "send") {
    world().log().write("### adbrix rm send!");
    return true;
  }
  return false;
}

}  // namespace kaiwa::game
