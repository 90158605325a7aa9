#pragma once
// The advertising and attribution bridges on the root objects "AdMobBannerCode",
// "AdMobSmartBannerCode", "AdMobInterstitialCode" and "AdBrixRmiOSCode". The game reaches them
// only by named messages. For now the advertising bridges log what they are asked ("###"
// lines) and the interstitial bridge answers "init" as the real one does; the adverts
// themselves come with the advertising work.

#include <string_view>

#include "engine/core/component.h"

namespace kaiwa::game {

class AdMobBannerCode : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;
};

// Two rectangle slots: 0 in the centre of the screen, 1 at the bottom.
class AdMobSmartBannerCode : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;
};

class AdMobInterstitialCode : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;
};

class AdBrixRmiOSCode : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;
};

}  // namespace kaiwa::game
