#include "game/bridges/ad_bridges.h"

#include <string>

#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa::game {

namespace {

bool oneOf(std::string_view message, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (message == n) return true;
  return false;
}

// The service, or null after one log line per bridge.
kaiwa::Advertising* advertising(kaiwa::Component& bridge, kaiwa::Advertising*& cached,
                                bool& warned) {
  if (!cached) cached = bridge.world().services().ads;
  if (!cached && !warned) {
    bridge.world().log().write("### " + bridge.object().name() +
                               ": no advertising service; no adverts are shown");
    warned = true;
  }
  return cached;
}

std::string unitId(kaiwa::World& world, std::string_view key) {
  return world.settings().getString(key);
}

}  // namespace

void logAdLoadFailure(kaiwa::World& world, const std::string& message) {
  world.log().write("###:admob:error:mes:" + message);
  world.log().write("HandleFailedToReceiveAd event received with message: " + message);
}

// --- banner

AdMobBannerCode::~AdMobBannerCode() {
  if (ads_) ads_->removeListener(this);
}

kaiwa::Advertising* AdMobBannerCode::ads() {
  return advertising(*this, ads_, warned_);
}

bool AdMobBannerCode::receive(std::string_view message, const MessageArg&) {
  if (!oneOf(message, {"init", "show", "hide", "destroy"})) return false;
  world().log().write("### banner " + std::string(message));
  kaiwa::Advertising* a = ads();
  if (!a) return true;
  if (message == "init") {
    // A second init replaces the banner instead of leaving the first one on screen for good.
    if (view != 0) a->destroyView(view);
    view = a->createView(unitId(world(), "ad_unit_banner"), kaiwa::AdSize::Banner,
                         kaiwa::AdPosition::Bottom, this);
    a->loadView(view);
    a->hideView(view);
  } else if (view == 0) {
    return true;  // nothing to show, hide or destroy
  } else if (message == "show") {
    a->showView(view);
  } else if (message == "hide") {
    a->hideView(view);
  } else {
    a->destroyView(view);
    view = 0;
  }
  return true;
}

void AdMobBannerCode::onAdLoadFailed(int, const std::string& message) {
  logAdLoadFailure(world(), message);
}

// --- rectangles

AdMobSmartBannerCode::~AdMobSmartBannerCode() {
  if (ads_) ads_->removeListener(this);
}

kaiwa::Advertising* AdMobSmartBannerCode::ads() {
  return advertising(*this, ads_, warned_);
}

bool AdMobSmartBannerCode::receive(std::string_view message, const MessageArg& arg) {
  if (!oneOf(message, {"init", "show", "hide", "destroy"})) return false;
  const int* slot = std::get_if<int>(&arg);
  if (!slot || (*slot != 0 && *slot != 1)) {
    world().log().write("### rectangle " + std::string(message) + ": needs slot 0 or 1; ignored");
    return true;
  }
  world().log().write("### rectangle " + std::string(message) + " " + std::to_string(*slot));
  kaiwa::Advertising* a = ads();
  if (!a) return true;
  int& v = bannerView[static_cast<size_t>(*slot)];
  if (message == "init") {
    if (v != 0) a->destroyView(v);
    v = a->createView(unitId(world(), "ad_unit_rectangle"), kaiwa::AdSize::MediumRectangle,
                      *slot == 0 ? kaiwa::AdPosition::Center : kaiwa::AdPosition::Bottom, this);
    a->loadView(v);
    a->hideView(v);
  } else if (v == 0) {
    return true;
  } else if (message == "show") {
    a->showView(v);
  } else if (message == "hide") {
    a->hideView(v);
  } else {
    a->destroyView(v);
    v = 0;
  }
  return true;
}

void AdMobSmartBannerCode::onAdLoadFailed(int, const std::string& message) {
  logAdLoadFailure(world(), message);
}

// --- interstitial

AdMobInterstitialCode::~AdMobInterstitialCode() {
  if (ads_) ads_->removeListener(this);
}

kaiwa::Advertising* AdMobInterstitialCode::ads() {
  return advertising(*this, ads_, warned_);
}

bool AdMobInterstitialCode::receive(std::string_view message, const MessageArg&) {
  if (!oneOf(message, {"init", "show", "destroy"})) return false;
  world().log().write("### interstitial " + std::string(message));
  kaiwa::Advertising* a = ads();
  if (!a) return true;
  if (message == "init") {
    if (interstitial) return true;
    a->loadInterstitial(unitId(world(), "ad_unit_interstitial"), this);
    interstitial = true;
    world().send("System/MainProcessCode", "setInterstitialClosed", false);
  } else if (message == "show") {
    if (interstitial && a->isInterstitialLoaded()) a->showInterstitial();
  } else if (interstitial) {
    a->destroyInterstitial();
    interstitial = false;
  }
  return true;
}

void AdMobInterstitialCode::onInterstitialClosed() {
  world().send("System/MainProcessCode", "setInterstitialClosed", true);
}

// --- attribution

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
