#pragma once
// The page's own counterparts of the services the desktop stands in for: the Web Share API
// (text, and the share picture where navigator.canShare takes files; the clipboard where the
// browser has no share), the Notification API while the page is open (reminders that fell due
// while it was closed are shown at the next visit), reachability from navigator.onLine, and
// analytics events sent with navigator.sendBeacon to the "analytics_beacon_url" setting (off
// while it is empty: the events then go to the event file, as on the desktop).
//
// A page cannot show a notification while it is closed; the schedule is kept in the
// browser's localStorage so the next visit can catch up.

#include <map>
#include <string>

#include "engine/services/services.h"

namespace kaiwa {
class Log;
}

namespace kaiwa::web {

class WebShare final : public ShareSheet {
 public:
  WebShare(Log& log, ShareSheet& fallback) : log_(log), fallback_(fallback) {}
  void share(const std::string& text, const std::string& image_path) override;

 private:
  Log& log_;
  ShareSheet& fallback_;
};

class WebNotifications final : public Notifications {
 public:
  explicit WebNotifications(Log& log);
  void cancelAll() override;
  void schedule(double delay_seconds, const std::string& title, const std::string& message,
                const std::string& icon) override;

 private:
  Log& log_;
};

class WebNetwork final : public Network {
 public:
  Reachability reachability() const override;
};

class BeaconAnalytics final : public Analytics {
 public:
  BeaconAnalytics(Log& log, std::string url, Analytics& fallback)
      : log_(log), url_(std::move(url)), fallback_(fallback) {}
  void customEvent(const std::string& name,
                   const std::map<std::string, std::string>& values) override;

 private:
  Log& log_;
  std::string url_;
  Analytics& fallback_;
};

}  // namespace kaiwa::web
