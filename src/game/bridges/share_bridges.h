#pragma once
// The share and notification bridges on the root objects "AndroidImageShare" and
// "SimpleAndroidNotificationsCode". The share bridge keeps the text and picture it is given
// and hands both to the share sheet on "share" (the picture from the streaming-assets
// folder); the notification bridge schedules the three reminders with the notification
// service.

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace kaiwa::game {

class AndroidImageShare : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;

  std::string text;
  std::string image;
};

class SimpleAndroidNotificationsCode : public kaiwa::Component {
 public:
  static constexpr double kShortDelay = 86400.0;
  static constexpr double kMidiumDelay = 172800.0;
  static constexpr double kLongDelay = 432000.0;
  static constexpr std::string_view kIcon = "bell";

  bool receive(std::string_view message, const MessageArg& arg) override;
};

}  // namespace kaiwa::game
