#pragma once
// The advertising and attribution bridges on the root objects "AdMobBannerCode",
// "AdMobSmartBannerCode", "AdMobInterstitialCode" and "AdBrixRmiOSCode". The game reaches them
// only by named messages; they drive the advertising service (on the desktop, the house
// adverts) with the ad-unit identifiers of the settings "ad_unit_banner", "ad_unit_rectangle"
// and "ad_unit_interstitial". Each message they get is one "###" line in the debug log ("###
// rectangle show 1"), so a tester can follow the pacing; a failed load writes two more; the
// interstitial's closing goes back to "System/MainProcessCode" as "setInterstitialClosed".
// Without an advertising service each bridge says so once in the log and shows nothing.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/services/services.h"

namespace kaiwa::game {

// The two lines every failed banner or rectangle load writes.
void logAdLoadFailure(kaiwa::World& world, const std::string& message);

class AdMobBannerCode : public kaiwa::Component, public kaiwa::AdListener {
 public:
  ~AdMobBannerCode() override;
  bool receive(std::string_view message, const MessageArg& arg) override;
  void onAdLoadFailed(int view, const std::string& message) override;

  int view = 0;  // the banner's view id; 0 when there is none

 private:
  kaiwa::Advertising* ads();
  kaiwa::Advertising* ads_ = nullptr;
  bool warned_ = false;
};

// Two rectangle slots: 0 in the centre of the screen, 1 at the bottom.
class AdMobSmartBannerCode : public kaiwa::Component, public kaiwa::AdListener {
 public:
  ~AdMobSmartBannerCode() override;
  bool receive(std::string_view message, const MessageArg& arg) override;
  void onAdLoadFailed(int view, const std::string& message) override;

  std::array<int, 2> bannerView{};  // view ids by slot; 0 when empty

 private:
  kaiwa::Advertising* ads();
  kaiwa::Advertising* ads_ = nullptr;
  bool warned_ = false;
};

class AdMobInterstitialCode : public kaiwa::Component, public kaiwa::AdListener {
 public:
  ~AdMobInterstitialCode() override;
  bool receive(std::string_view message, const MessageArg& arg) override;
  void onInterstitialClosed() override;

  bool interstitial = false;  // one has been created and not destroyed

 private:
  kaiwa::Advertising* ads();
  kaiwa::Advertising* ads_ = nullptr;
  bool warned_ = false;
};

class AdBrixRmiOSCode : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;
};

}  // namespace kaiwa::game
