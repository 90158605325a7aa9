#include "game/bridges/share_bridges.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"

namespace kaiwa::game {

namespace {

std::string textOf(const MessageArg& arg) {
  const std::string* s = std::get_if<std::string>(&arg);
  return s ? *s : std::string();
}

}  // namespace

bool AndroidImageShare::receive(std::string_view message, const MessageArg& arg) {
  if (message == "setText") {
    text = textOf(arg);
    return true;
  }
  if (message == "setImage") {
    image = textOf(arg);
    return true;
  }
  if (message != "share") return false;
  const Services& services = world().services();
  std::string picture =
      image.empty() ? std::string() : services.streaming_assets_path + "/" + image;
  if (services.share)
    services.share->share(text, picture);
  else
    world().log().write("share: no share sheet");
  return true;
}

bool SimpleAndroidNotificationsCode::receive(std::string_view message, const MessageArg& arg) {
  double delay = 0.0;
  if (message == "ScheduleNormal_short")
    delay = kShortDelay;
  else if (message == "ScheduleNormal_midium")
    delay = kMidiumDelay;
  else if (message == "ScheduleNormal_long")
    delay = kLongDelay;
  else if (message != "CancelAll")
    return false;

  Notifications* notifications = world().services().notifications;
  if (!notifications) {
    world().log().write("notifications: no notification service for '" + std::string(message) +
                        "'");
    return true;
  }
  if (message == "CancelAll")
    notifications->cancelAll();
  else
    notifications->schedule(delay, "", textOf(arg), std::string(kIcon));
  return true;
}

}  // namespace kaiwa::game
